#pragma once

#include "foundation/sessionmodels.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What the packs room keeps for one model between its pack operations: the prompt a pack's
// workspace hands its composer once the page takes the payload, the prompt the agent's chat
// page gets once it has loaded, and how delayed hand-over steps are scheduled. The model's
// pack operations forward here; the packs room's hook installer gives every model one.
class PackWorkspaceDriver : public QObject
{
    Q_OBJECT

public:
    using StepScheduler = std::function<void(int delayMs, std::function<void()> step)>;

    explicit PackWorkspaceDriver(QObject *parent = nullptr);

    // Runs step after delayMs on this thread, or through the scheduler tests install.
    void schedule(int delayMs, std::function<void()> step);
    void setStepScheduler(StepScheduler scheduler) { m_scheduler = std::move(scheduler); }

    std::optional<QString> &pendingWorkspacePrompt() { return m_pendingWorkspacePrompt; }
    const std::optional<QString> &pendingWorkspacePrompt() const { return m_pendingWorkspacePrompt; }
    std::optional<PendingAgentPrompt> &pendingAgentPrompt() { return m_pendingAgentPrompt; }
    const std::optional<PendingAgentPrompt> &pendingAgentPrompt() const { return m_pendingAgentPrompt; }

private:
    StepScheduler m_scheduler;
    std::optional<QString> m_pendingWorkspacePrompt;
    std::optional<PendingAgentPrompt> m_pendingAgentPrompt;
};
