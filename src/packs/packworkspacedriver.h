#pragma once

#include "foundation/sessionmodels.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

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

    // ---- The purge of stored pack conversations ---------------------------------------------
    // Starts the purge at a base URL and returns the object that runs it (the driver owns it
    // and releases it once it completes), or null when there is nothing to run; the
    // completion runs once on the GUI thread and says whether the keys are gone. Unset: a
    // signed-out reset purges nothing.
    using PurgeStarter = std::function<QObject *(const QUrl &baseURL, std::function<void(bool purged)> completion)>;
    void setPurgeStarter(PurgeStarter starter) { m_purgeStarter = std::move(starter); }
    // Whether the purge still has to run: every way into an account and every reset for one
    // arms it; a signed-out reset runs it once, and a run that failed arms it again.
    bool isPurgeArmed() const { return m_purgeArmed; }
    void armPurge() { m_purgeArmed = true; }
    // A signed-out reset: runs the purge at the base URL when it is armed.
    void purgeAfterSignOut(const QUrl &baseURL);
    // The purge running now, if any.
    QObject *purger() const { return m_purger; }

private:
    StepScheduler m_scheduler;
    std::optional<QString> m_pendingWorkspacePrompt;
    std::optional<PendingAgentPrompt> m_pendingAgentPrompt;
    PurgeStarter m_purgeStarter;
    bool m_purgeArmed = true;
    QPointer<QObject> m_purger;
};
