/*
 * Runs voice starts for one browser model by giving VoiceRules::runStart a timer, the model's web
 * view and a way to stop the page. Each start gets its own ticket, and marking the ticket is how a
 * stop or a newer start reaches steps that are already scheduled. When the current start succeeds,
 * the address of the page is remembered until stop or forgetLivePage clears it.
 */
#include "voice/voicesession.h"

#include "host/asyncevaluation.h"
#include "host/desktopbrowsermodel.h"

#include <QTimer>

VoiceSession::VoiceSession(DesktopBrowserModel *model, QObject *parent)
    : QObject(parent)
    , m_model(model)
{ }

void VoiceSession::start(const std::optional<QByteArray> &huddleJSON, int delayMs,
                         std::function<void(const RealtimeVoiceStartOutcome &outcome)> completion)
{
    // The environment is built on the first start and reused. Its functions hold this object
    // through a QPointer, so they do nothing once it is destroyed, and holding no strong reference
    // avoids a cycle.
    if (!m_environment) {
        auto environment = std::make_shared<VoiceRules::StartEnvironment>();
        QPointer<VoiceSession> self(this);
        environment->schedule = [self](int ms, std::function<void()> step) {
            // The session is also the timer's context object, so Qt drops the waiting step when
            // the session is destroyed.
            if (self)
                QTimer::singleShot(ms, self.data(), std::move(step));
        };
        environment->evaluate = [self](const QString &body, auto answer) {
            if (!self || !self->m_model)
                return;
            evaluateAsyncFunction(
                self->m_model->webView(), body, std::chrono::milliseconds(VoiceRules::startEvaluationDeadlineMs),
                self.data(), [answer](const AsyncEvaluationResult &result) { answer(result.value, result.error); });
        };
        environment->stopPage = [self] {
            if (self && self->m_model)
                self->m_model->webView()->runJavaScript(VoiceRules::stopScript());
        };
        m_environment = environment;
    }
    // The old ticket must be marked before m_ticket is replaced, because afterwards nothing here
    // can reach it and the old start would go on running beside the new one.
    if (isStarting())
        m_ticket->state = VoiceRules::StartTicket::superseded;
    m_ticket = std::make_shared<VoiceRules::StartTicket>();
    QPointer<VoiceSession> self(this);
    const std::weak_ptr<VoiceRules::StartTicket> ticket = m_ticket;
    VoiceRules::runStart(m_environment, m_ticket, delayMs, 0, huddleJSON,
                         [self, ticket, completion = std::move(completion)](const RealtimeVoiceStartOutcome &outcome) {
                             // Only the start that still owns m_ticket may record the page, so a
                             // late completion of an older start cannot overwrite the address.
                             if (self && self->m_model && outcome.isSuccess() && ticket.lock() == self->m_ticket)
                                 self->m_livePageURL = self->m_model->webView()->url();
                             completion(outcome);
                         });
}

// This marks the ticket and runs no script itself. The mark is what lets runStart hang up a page
// that connects later.
void VoiceSession::stop()
{
    if (isStarting())
        m_ticket->state = VoiceRules::StartTicket::stopped;
    m_livePageURL.clear();
}

bool VoiceSession::forgetLivePage()
{
    if (m_livePageURL.isEmpty())
        return false;
    m_livePageURL.clear();
    return true;
}
