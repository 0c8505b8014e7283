#pragma once

#include "foundation/huddlemodels.h"
#include "voice/voicerules.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class DesktopBrowserModel;

// The realtime voice state of one model: the start in flight (its ticket, and what its
// scheduled steps reach), the page whose call connected, and the voice companion's web views
// (their parent). The model's voice operations forward here; the composition root makes one
// for every model.
class VoiceSession : public QObject
{
    Q_OBJECT

public:
    explicit VoiceSession(DesktopBrowserModel *model, QObject *parent = nullptr);

    // Runs the start script in the main view after delayMs. A newer start supersedes the one
    // in flight without stopping the page: the page's one call is the newer start's. The
    // completion runs exactly once while this object lives.
    void start(const std::optional<QByteArray> &huddleJSON, int delayMs,
               std::function<void(const RealtimeVoiceStartOutcome &outcome)> completion);
    // A start in flight completes as cancelled (a page that connects anyway is stopped), and
    // no call is remembered.
    void stop();
    bool isStarting() const { return m_ticket && m_ticket->state == VoiceRules::StartTicket::running; }
    // The main view's page when the call connected; empty when no call is remembered.
    QUrl livePageURL() const { return m_livePageURL; }
    // Forgets the call; true when one was remembered.
    bool forgetLivePage();

private:
    QPointer<DesktopBrowserModel> m_model;
    std::shared_ptr<VoiceRules::StartEnvironment> m_environment;
    std::shared_ptr<VoiceRules::StartTicket> m_ticket;
    QUrl m_livePageURL;
};
