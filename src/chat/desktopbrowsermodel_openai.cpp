// The direct OpenAI path: the chat page can have the client answer a message with the
// user's own OpenAI key. Rules live in OpenAIRules; requests run in LocalOpenAIService.

#include "host/desktopbrowsermodel.h"

#include "chat/chatpagehooks.h"
#include "chat/localopenaiservice.h"
#include "chat/openairules.h"
#include "foundation/torvanelog.h"
#include "foundation/torvanesettings.h"
#include "host/pagebridge.h"

// Null until the chat page hooks are set on the model, so callers must check the result.
LocalOpenAIService *DesktopBrowserModel::localOpenAIService()
{
    return m_chatPage ? m_chatPage->localOpenAI() : nullptr;
}

// Without chat page hooks there is no service to hold the source and the call has no effect, so it
// has to come after the hooks are installed.
void DesktopBrowserModel::setOpenAIKeySource(OpenAIKeySource *source)
{
    if (LocalOpenAIService *service = localOpenAIService())
        service->setKeySource(source);
}

// With no stored setting the direct path counts as switched on.
bool DesktopBrowserModel::isLocalOpenAIFallbackEnabled() const
{
    return m_settings->boolValue(QLatin1String(TorvaneSettings::UseOpenAIFallbackKey), true);
}

std::optional<QString> DesktopBrowserModel::configuredOpenAIEnvironmentKey()
{
    return LocalOpenAIService::environmentKey();
}

// An address that gives no usable URL is not reported here: the empty result travels to the
// service, which ends the request with its invalid URL error.
std::optional<QUrl> DesktopBrowserModel::openAIResponsesEndpoint() const
{
    return OpenAIRules::responsesEndpoint(
        m_settings->stringValue(QLatin1String(OpenAIRules::apiBaseSettingsKey), OpenAIRules::defaultAPIBase()));
}

// Gives no id when signed out, even if the session state still holds an identity. The service then
// skips the key source and asks the environment only.
std::optional<QString> DesktopBrowserModel::signedInAccountID() const
{
    if (!m_workspaceSessionState.isAuthenticated())
        return std::nullopt;
    return m_workspaceSessionState.identity().id;
}

// Whether a key exists is answered from a flag stored in the settings, so no key is read just to
// report status. If no settings key can be formed for the account, the reply says there is none.
void DesktopBrowserModel::publishOpenAIStatus(const QString &id)
{
    const auto hintKey = OpenAIRules::keyHintSettingsKey(signedInAccountID());
    const bool hasKey = hintKey && m_settings->boolValue(*hintKey, false);
    evaluateInMainView(desktopOpenAIUpdateScript(OpenAIRules::statusReply(id, isLocalOpenAIFallbackEnabled(), hasKey)));
}

// Status, settings and cancel are finished inside the switch, and only a message goes on to the
// checks below. Replies carry the request's id, and they reach the page as a script evaluated in
// the main view.
void DesktopBrowserModel::handleLocalOpenAIRequest(const QJsonObject &body)
{
    using Action = OpenAIRules::PageRequest::Action;
    const OpenAIRules::PageRequest request = OpenAIRules::pageRequest(body, [] { return newUpperCaseUUID(); });
    switch (request.action) {
    case Action::status:
        publishOpenAIStatus(request.id);
        return;
    case Action::openSettings:
        requestSettings();
        // Opening the settings is also answered with a status, so the page gets a reply under its
        // id without waiting for the user to change anything.
        publishOpenAIStatus(request.id);
        return;
    case Action::cancel:
        // The page stopped waiting (its own time limit is shorter than the request's): a late
        // answer would be paid for and then dropped.
        if (LocalOpenAIService *service = m_chatPage ? m_chatPage->existingLocalOpenAI() : nullptr;
            service && service->cancel(request.id))
            qCInfo(TorvaneLog::navigation()) << "Direct OpenAI request ended after the page gave up";
        return;
    case Action::message:
        break;
    }
    // The empty message is tested before the setting, so an empty message sent while the direct
    // path is off gets the empty-message error.
    if (request.message.isEmpty()) {
        evaluateInMainView(
            desktopOpenAIUpdateScript(OpenAIRules::failureReply(request.id, OpenAIRules::emptyMessageError())));
        return;
    }
    if (!isLocalOpenAIFallbackEnabled()) {
        evaluateInMainView(
            desktopOpenAIUpdateScript(OpenAIRules::failureReply(request.id, OpenAIRules::fallbackOffError())));
        return;
    }
    requestLocalOpenAIResponse(
        request.id, request.message, request.specialist, request.policy, request.history,
        [this, id = request.id](const std::variant<QString, QString> &outcome) {
            // Both alternatives are QString, so only the index tells them apart: 0 is the answer,
            // 1 the error text. Access by type would not compile here.
            if (const auto *text = std::get_if<0>(&outcome))
                evaluateInMainView(desktopOpenAIUpdateScript(OpenAIRules::answerReply(id, *text)));
            else
                evaluateInMainView(desktopOpenAIUpdateScript(OpenAIRules::failureReply(id, std::get<1>(outcome))));
        });
}

// Turns the service's typed outcome into plain text for the page. With no service, done runs
// before this method returns; otherwise it runs in a later turn, or not at all if the request is
// cancelled, so callers must cope with both orders.
void DesktopBrowserModel::requestLocalOpenAIResponse(const QString &id, const QString &message, const QString &subagent,
                                                     const std::optional<QString> &workspaceContext,
                                                     const QList<OpenAIRules::Turn> &conversationHistory,
                                                     std::function<void(const std::variant<QString, QString> &)> done)
{
    LocalOpenAIService *service = localOpenAIService();
    if (!service) {
        done(std::variant<QString, QString>(std::in_place_index<1>, QStringLiteral("OpenAI is not available.")));
        return;
    }
    // The account that picks the keychain item is read now, on the GUI thread.
    service->request(
        id, signedInAccountID(), openAIResponsesEndpoint(), OpenAIRules::instructions(subagent, workspaceContext),
        OpenAIRules::inputTurns(conversationHistory, message),
        [done = std::move(done)](const LocalOpenAIService::Outcome &outcome) {
            // The error type is reduced to its description here, which is why callers see two
            // strings instead of the service's own variant.
            if (const auto *text = std::get_if<QString>(&outcome))
                done(std::variant<QString, QString>(std::in_place_index<0>, *text));
            else
                done(std::variant<QString, QString>(std::in_place_index<1>,
                                                    std::get<OpenAIRules::LocalOpenAIError>(outcome).description()));
        });
}
