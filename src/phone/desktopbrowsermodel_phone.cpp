// The agent phone operations of the model: one refresh and four changes of the account's
// phone line, all over the authenticated request layer, with the three published phone
// properties. The decisions are PhoneRules'; this file sequences them.

#include "host/desktopbrowsermodel.h"

#include "phone/phonehooks.h"

#include "foundation/torvanelog.h"

#include <QPointer>

namespace {
using PhoneOutcome = std::variant<AgentPhoneEnvelope, AgentPhoneFailure>;
}

QString DesktopBrowserModel::displayAgentPhoneError(const AgentPhoneFailure &failure)
{
    return PhoneRules::displayText(failure.description());
}

// The reply of each phone operation arrives here and becomes either an envelope or a failure
// through PhoneRules::replyOutcome; the completion receives that one value in both cases. Method
// and path are captured for the log line.
void DesktopBrowserModel::performAgentPhoneRequest(const QString &path, const QString &method,
                                                   const std::optional<QByteArray> &body,
                                                   std::function<void(PhoneOutcome)> completion)
{
    performAuthenticatedAPIRequest(
        path, method, body, {}, [completion = std::move(completion), method, path](const DesktopAPIResult &result) {
            PhoneOutcome outcome = PhoneRules::replyOutcome(result);
            // Just the unreadable replies are logged; other failures reach the completion without
            // a log entry here.
            if (const auto *failure = std::get_if<AgentPhoneFailure>(&outcome); failure && failure->isUndecodable())
                qCWarning(TorvaneLog::browser()).noquote()
                    << "Agent phone reply could not be read" << method << path << failure->detail();
            // The outcome is moved last, since the failure pointer above points into it.
            completion(std::move(outcome));
        });
}

void DesktopBrowserModel::refreshAgentPhone()
{
    // A refresh gives way to a running phone action and does nothing when signed out; in both
    // cases it returns silently, leaving the published state and error as they were.
    if (!m_workspaceSessionState.isAuthenticated() || m_isAgentPhoneActionInFlight)
        return;
    setAgentPhoneActionInFlight(true);
    // The reply may come after the model is gone; the guarded pointer is null then and the reply
    // is ignored.
    QPointer<DesktopBrowserModel> self(this);
    performAgentPhoneRequest(QString::fromLatin1(PhoneRules::phonePath), QStringLiteral("GET"), std::nullopt,
                             [self](const PhoneOutcome &outcome) {
                                 if (!self)
                                     return;
                                 self->setAgentPhoneActionInFlight(false);
                                 if (const auto *envelope = std::get_if<AgentPhoneEnvelope>(&outcome)) {
                                     self->applyAgentPhoneEnvelope(*envelope);
                                     // A refresh leaves an earlier error standing while it runs
                                     // and clears it on success; the changes clear it at the
                                     // start.
                                     self->setAgentPhoneError(QString());
                                 } else {
                                     // The phone state is not touched on failure, so the last
                                     // known line stays published beside the error.
                                     self->setAgentPhoneError(
                                         displayAgentPhoneError(std::get<AgentPhoneFailure>(outcome)));
                                 }
                             });
}

void DesktopBrowserModel::connectAgentPhone(const AgentPhoneLinkRequest &request, AgentPhoneCompletion completion)
{
    mutateAgentPhone(QString::fromLatin1(PhoneRules::phonePath), QStringLiteral("POST"), request.toJson(),
                     std::move(completion));
}

void DesktopBrowserModel::updateAgentPhoneRouting(const AgentPhoneRoutingRequest &request,
                                                  AgentPhoneCompletion completion)
{
    mutateAgentPhone(QString::fromLatin1(PhoneRules::phonePath), QStringLiteral("PUT"), request.toJson(),
                     std::move(completion));
}

void DesktopBrowserModel::placeAgentPhoneCall(const AgentPhoneOutboundRequest &request, AgentPhoneCompletion completion)
{
    mutateAgentPhone(QString::fromLatin1(PhoneRules::callsPath), QStringLiteral("POST"), request.toJson(),
                     std::move(completion));
}

// Shared path of connect, routing update and outbound call: check the session, mark the action as
// running, clear the old error, send, then let finishAgentPhoneMutation settle the model.
void DesktopBrowserModel::mutateAgentPhone(const QString &path, const QString &method, const QByteArray &payload,
                                           AgentPhoneCompletion completion)
{
    if (!m_workspaceSessionState.isAuthenticated()) {
        // Signed out, the completion runs before this method returns and nothing is sent; the
        // in-flight flag and the published error stay unchanged, so the caller alone learns of the
        // refusal.
        if (completion)
            completion(AgentPhoneFailure(DesktopAPIRequestError::server(PhoneRules::signedOutText())));
        return;
    }
    // The ordered writer cannot fail, so there is no encoding failure to report here.
    setAgentPhoneActionInFlight(true);
    setAgentPhoneError(QString());
    QPointer<DesktopBrowserModel> self(this);
    performAgentPhoneRequest(path, method, payload,
                             [self, completion = std::move(completion)](const PhoneOutcome &outcome) {
                                 // If the model is gone, the caller's completion is dropped along
                                 // with the reply.
                                 if (self)
                                     self->finishAgentPhoneMutation(outcome, completion);
                             });
}

void DesktopBrowserModel::disconnectAgentPhone(AgentPhoneCompletion completion)
{
    // Its one caller offers it only beside a linked line, which needs a signed-in account;
    // a reply for another account is dropped by the request layer.
    setAgentPhoneActionInFlight(true);
    setAgentPhoneError(QString());
    QPointer<DesktopBrowserModel> self(this);
    performAgentPhoneRequest(QString::fromLatin1(PhoneRules::phonePath), QStringLiteral("DELETE"),
                             QByteArrayLiteral("{}"),
                             [self, completion = std::move(completion)](const PhoneOutcome &outcome) {
                                 if (self)
                                     self->finishAgentPhoneMutation(outcome, completion);
                             });
}

// Settles a change in a fixed order: flag first, then state and error, and the completion last, so
// a callback that reads the model or starts another phone action finds it up to date and not busy.
// The completion receives nullopt for success.
void DesktopBrowserModel::finishAgentPhoneMutation(const PhoneOutcome &outcome, const AgentPhoneCompletion &completion)
{
    setAgentPhoneActionInFlight(false);
    if (const auto *envelope = std::get_if<AgentPhoneEnvelope>(&outcome)) {
        applyAgentPhoneEnvelope(*envelope);
        setAgentPhoneError(QString());
        if (completion)
            completion(std::nullopt);
        return;
    }
    const AgentPhoneFailure &failure = std::get<AgentPhoneFailure>(outcome);
    setAgentPhoneError(displayAgentPhoneError(failure));
    if (completion)
        completion(failure);
}

void DesktopBrowserModel::applyAgentPhoneEnvelope(const AgentPhoneEnvelope &envelope)
{
    // Merging starts from the state already held, so the envelope is combined with it and does not
    // simply replace it.
    setAgentPhoneState(PhoneRules::merged(m_agentPhoneState, envelope));
}

void DesktopBrowserModel::forgetAgentPhone()
{
    setAgentPhoneState(AgentPhoneState::unavailable());
    setAgentPhoneError(QString());
}

namespace {

// The new account must never see the previous one's number, routing or callers, even when its
// own refresh fails.
class PhoneAccountWatch final : public SessionListener
{
public:
    // The watch keeps a plain reference, so the model must outlive it.
    explicit PhoneAccountWatch(DesktopBrowserModel &model)
        : m_model(model)
    { }
    void sessionDidChange(const SessionChange &change) override
    {
        // Session changes that keep the same account leave the line published.
        if (change.changesAccount)
            m_model.forgetAgentPhone();
    }

private:
    DesktopBrowserModel &m_model;
};

} // namespace

void installPhoneRoomHooks(DesktopBrowserModel &model)
{
    model.roomHooks().addSessionListener(std::make_unique<PhoneAccountWatch>(model));
}
