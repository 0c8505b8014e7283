// The desktop preferences of the host model: applying them to the model, the user's settings
// and the main web view, keeping them in step with the account, the model choice, and the
// agents' standing instructions.

#include "host/desktopbrowsermodel.h"

#include "account/preferencerules.h"
#include "foundation/torvanelog.h"
#include "foundation/torvanesettings.h"
#include "foundation/torvanetheme.h"

#include <QPointer>

// Keeps a local copy of the preferences and sends changes to the account as a separate step.
// applyDesktopPreferences is the local half and sends nothing, so session replies and sign-out can
// use it too; persistDesktopPreferences is the remote half and does nothing when signed out.
// updateDesktopPreferences runs an edit through both, while selectModelProvider changes the
// provider alone. Agent instructions go to the same path, but the model takes their new value from
// the reply instead of setting it beforehand.
void DesktopBrowserModel::applyDesktopPreferences(const DesktopAccountPreferences &preferences)
{
    setDesktopPreferences(preferences);
    preferences.write(*m_settings);
    applyDesktopThemeToWebView(PreferenceRules::themeForStyle(preferences.interfaceStyle));
    const std::optional<TorvaneModelProvider> provider = TorvaneModelProvider::fromRaw(preferences.modelProvider);
    if (!provider || *provider == m_selectedModelProvider)
        return;
    setSelectedModelProvider(*provider);
    publishModelProviderSelection();
}

void DesktopBrowserModel::applyDesktopThemeToWebView(const TorvaneTheme &theme)
{
    // The view's own background shows around and behind the page: it takes the page colour
    // so that no white flashes while a page loads.
    m_webView->setBackgroundColor(theme.palette().workspace);
    // The background colour does not restyle a page that is already loaded; the script does that.
    m_webView->runJavaScript(PreferenceRules::themeApplicationScript(theme));
}

void DesktopBrowserModel::selectModelProvider(TorvaneModelProvider provider)
{
    // Choosing the current provider again writes no setting and sends no request.
    if (provider == m_selectedModelProvider)
        return;
    // Set before publishing, because publishModelProviderSelection reads the member and not an
    // argument.
    setSelectedModelProvider(provider);
    m_settings->setModelProvider(provider.raw());
    publishModelProviderSelection();
    if (m_workspaceSessionState.isAuthenticated()) {
        // Published as well as sent: the next preference change starts from this value, and
        // a stale provider there would be sent again and reset the menu.
        DesktopAccountPreferences preferences = m_desktopPreferences;
        preferences.modelProvider = provider.raw();
        setDesktopPreferences(preferences);
        persistDesktopPreferences(preferences);
    }
    qCInfo(TorvaneLog::browser()).noquote() << "Model provider selected mode=" + provider.raw();
}

void DesktopBrowserModel::publishModelProviderSelection()
{
    m_webView->runJavaScript(PreferenceRules::modelProviderSelectionScript(m_selectedModelProvider));
}

void DesktopBrowserModel::persistDesktopPreferences(const DesktopAccountPreferences &preferences)
{
    // Signed out, the change simply stays local and no error is raised.
    if (!m_workspaceSessionState.isAuthenticated())
        return;
    // What is sent is a separate copy worked out with the stored fallback, so it may differ from
    // the local preferences, which are not altered here.
    const DesktopAccountPreferences syncable = PreferenceRules::syncablePreferences(
        preferences, m_settings->optionalString(PreferenceRules::syncFallbackKey()));
    QPointer<DesktopBrowserModel> self(this);
    performAuthenticatedAPIRequest(
        PreferenceRules::preferencesPath(), QStringLiteral("PUT"), PreferenceRules::preferencesRequestBody(syncable),
        {}, [self](const DesktopAPIResult &result) {
            if (!self)
                return;
            // A failed send only sets the message; the preferences already applied locally are not
            // rolled back.
            if (!result.isSuccess()) {
                self->setAccountActionError(PreferenceRules::preferencesSyncFailureText(result.error()));
                return;
            }
            const int status = result.response().statusCode;
            // A reply that arrives can still be a refusal: 204 counts as saved, 409 is reported as
            // an invalid response.
            if (status < 200 || status > 299) {
                self->setAccountActionError(
                    PreferenceRules::preferencesSyncFailureText(DesktopAPIRequestError::invalidResponse()));
                return;
            }
            self->setAccountActionError(QString());
        });
}

void DesktopBrowserModel::updateDesktopPreferences(const DesktopPreferencesMutation &mutation)
{
    // The edit works on a copy, so the old value remains for the comparison and for the theme
    // bookkeeping. An edit that changes nothing ends here without a write or a request.
    DesktopAccountPreferences updated = m_desktopPreferences;
    mutation(updated);
    if (updated == m_desktopPreferences)
        return;

    const bool signedIn = m_workspaceSessionState.isAuthenticated();
    const std::optional<QString> accountID
        = signedIn ? std::optional<QString>(m_workspaceSessionState.identity().id) : std::nullopt;
    // Has to run before applyDesktopPreferences, which replaces the old preferences that this
    // compares with the new ones.
    const PreferenceRules::ThemeBookkeeping bookkeeping
        = PreferenceRules::themeBookkeeping(m_desktopPreferences, updated, accountID);
    // Stored before the send below, since persistDesktopPreferences reads this same key when it
    // builds what it sends.
    if (bookkeeping.storeSyncFallback)
        m_settings->setValue(PreferenceRules::syncFallbackKey(), *bookkeeping.storeSyncFallback);
    // The session reply reads this id when it merges the account's interface style with the local
    // one.
    if (bookkeeping.storeUnifiedThemeUserID)
        m_settings->setValue(PreferenceRules::unifiedThemeUserIDKey(), *bookkeeping.storeUnifiedThemeUserID);
    if (bookkeeping.removeUnifiedThemeUserID)
        m_settings->remove(PreferenceRules::unifiedThemeUserIDKey());

    applyDesktopPreferences(updated);
    // A change judged to be a local theme swap is applied on this device but not sent to the
    // account.
    if (signedIn && !bookkeeping.isLocalThemeSwap)
        persistDesktopPreferences(updated);
}

void DesktopBrowserModel::updateAgentInstructions(const QString &agentID, const QStringList &instructions,
                                                  AgentInstructionCompletion completion)
{
    // The refusals before the request call the completion at once, inside this call, and leave the
    // account error as it was.
    if (!m_workspaceSessionState.isAuthenticated()) {
        completion(DesktopAPIRequestError::server(QStringLiteral("Sign in to save agent instructions.")));
        return;
    }
    const QStringList cleaned = PreferenceRules::cleanedInstructionLines(instructions);
    if (cleaned.isEmpty()) {
        completion(DesktopAPIRequestError::server(QStringLiteral("Add at least one instruction before saving.")));
        return;
    }
    // Built from the profiles the model holds now together with the cleaned lines. Without a
    // payload nothing is sent, though the caller gets the same error as for a bad reply.
    const std::optional<QByteArray> payload
        = PreferenceRules::agentInstructionPayload(m_agentInstructionProfiles, agentID, cleaned);
    if (!payload) {
        completion(DesktopAPIRequestError::invalidResponse());
        return;
    }
    QPointer<DesktopBrowserModel> self(this);
    performAuthenticatedAPIRequest(PreferenceRules::preferencesPath(), QStringLiteral("PUT"), *payload, {},
                                   [self, agentID, completion = std::move(completion)](const DesktopAPIResult &result) {
                                       // If the model is gone by then, the completion is not
                                       // called either.
                                       if (!self)
                                           return;
                                       const PreferenceRules::InstructionReplyOutcome outcome
                                           = PreferenceRules::interpretInstructionReply(result, agentID);
                                       if (const auto *error = std::get_if<DesktopAPIRequestError>(&outcome.result)) {
                                           self->setAccountActionError(
                                               PreferenceRules::instructionSyncFailureText(*error));
                                           completion(*error);
                                           return;
                                       }
                                       // The profiles come from the reply, and are set before the
                                       // completion runs, so a caller that reads the model there
                                       // sees the saved list.
                                       self->setAgentInstructionProfiles(*outcome.profiles);
                                       self->setAccountActionError(QString());
                                       completion(outcome.result);
                                   });
}
