/*
 * Holds the working state of a settings form and stands between that form and two outside objects,
 * a browser model and a keychain, either of which may be unset. Values are read from the browser
 * model and passed through SettingsRules, which makes the decisions; changes go out through the
 * model or the keychain and come back as signals or callbacks. The account can change while an
 * answer is pending, so key jobs compare the account id at start and end, and instruction saves
 * carry a serial number. A change of session state drops the typed key, the drafts and any pending
 * save.
 */
#include "settings/settingscontroller.h"

#include "chat/openaikeychain.h"
#include "foundation/text.h"
#include "foundation/torvanetheme.h"
#include "host/desktopbrowsermodel.h"
#include "platform/desktoplauncher.h"
#include "settings/settingsrules.h"

#include <QColor>

// The two names stand in the same order as the Role enum and as the values setProfiles puts in a
// row, so a change to one has to be made in all three places.
AgentInstructionProfileListModel::AgentInstructionProfileListModel(QObject *parent)
    : KeyedListModel({"profileId", "profile"}, parent)
{ }

void AgentInstructionProfileListModel::setProfiles(const QList<AgentInstructionProfile> &profiles)
{
    QList<Row> rows;
    rows.reserve(profiles.size());
    // The id appears twice: first as the key of the row, then as the value of its first role.
    for (const AgentInstructionProfile &profile : profiles)
        rows.append(Row{profile.id, {profile.id, QVariant::fromValue(profile)}});
    setRows(rows);
}

SettingsController::SettingsController(QObject *parent)
    : QObject(parent)
    , m_themeList(new ThemeChoiceListModel(this))
    , m_instructionProfiles(new AgentInstructionProfileListModel(this))
{
    // The profile list and the marked theme follow this object's own signals, so code that emits
    // sessionChanged or preferencesChanged need not update them itself.
    connect(this, &SettingsController::sessionChanged, this, &SettingsController::refreshInstructionProfiles);
    connect(this, &SettingsController::preferencesChanged, this, [this] { m_themeList->setChosen(selectedThemeID()); });
    // No signal has been emitted during construction, so the first mark is set by hand.
    m_themeList->setChosen(selectedThemeID());
}

void SettingsController::setBrowser(DesktopBrowserModel *browser)
{
    // Connecting the same browser a second time would run each slot twice per signal.
    if (m_browser == browser)
        return;
    // The lambda below is connected with this object as its context, so this call removes it along
    // with the member slots, and a replaced browser can no longer change the form.
    if (m_browser)
        disconnect(m_browser, nullptr, this, nullptr);
    m_browser = browser;
    if (browser) {
        // The present state is the starting point, so sessionStateChanged reacts only to a later
        // difference.
        m_lastState = browser->workspaceSessionState();
        connect(browser, &DesktopBrowserModel::workspaceSessionStateChanged, this,
                &SettingsController::sessionStateChanged);
        connect(browser, &DesktopBrowserModel::selectedModelProviderChanged, this,
                &SettingsController::modelProviderChanged);
        connect(browser, &DesktopBrowserModel::desktopPreferencesChanged, this,
                &SettingsController::preferencesChanged);
        connect(browser, &DesktopBrowserModel::agentInstructionProfilesChanged, this,
                &SettingsController::bumpInstructions);
        connect(browser, &DesktopBrowserModel::agentInstructionProfilesChanged, this,
                &SettingsController::refreshInstructionProfiles);
        // A reply dropped for a change of account never completes: the save ends here.
        connect(browser, &DesktopBrowserModel::sessionGenerationRenewed, this, [this] {
            if (!m_savingAgentID)
                return;
            // The message has to be stored before the reset below, which empties the optional that
            // names the agent.
            m_agentInstructionSaveStatus.insert(
                *m_savingAgentID, QStringLiteral("The account changed before the save finished. Try again."));
            m_savingAgentID.reset();
            // If the old reply does arrive after all, its number no longer matches and
            // sendInstructions drops it.
            ++m_saveSerial;
            bumpInstructions();
        });
    }
    // These go out for a null browser too, so that bindings fall back to the values used without
    // one.
    Q_EMIT browserChanged();
    Q_EMIT sessionChanged();
    Q_EMIT modelProviderChanged();
    Q_EMIT preferencesChanged();
    bumpInstructions();
    refreshOpenAIKeyState();
}

void SettingsController::setKeychain(OpenAIKeychain *keychain)
{
    if (m_keychain == keychain)
        return;
    if (m_keychain)
        disconnect(m_keychain, nullptr, this, nullptr);
    m_keychain = keychain;
    if (keychain) {
        connect(keychain, &OpenAIKeychain::busyChanged, this, &SettingsController::openAIChanged);
        // A late answer (after the watchdog) still tells the truth about the item.
        connect(keychain, &OpenAIKeychain::hintChanged, this, [this](const QString &account) {
            // While a job started here is running, its own callback writes the result, and a hint
            // must not get in before it. A hint for another account says nothing about the one on
            // show.
            if (m_keyJobRunning || OpenAIKeychain::account(currentUserID()) != account)
                return;
            m_hasSavedOpenAIKey = m_keychain->hasSavedAPIKeyHint(currentUserID());
            m_openAIKeyStatus = SettingsRules::keyStatusText(isSignedIn(), m_hasSavedOpenAIKey);
            Q_EMIT openAIChanged();
        });
    }
    Q_EMIT keychainChanged();
    // Reads the saved-key hint from the new store, and also clears a key that was typed but not
    // saved.
    refreshOpenAIKeyState();
}

std::optional<QString> SettingsController::currentUserID() const
{
    // isSignedIn is derived from this result, so without a browser the form counts as signed out.
    if (!m_browser)
        return std::nullopt;
    return SettingsRules::currentUserID(m_browser->workspaceSessionState());
}

QString SettingsController::accountState() const
{
    // A missing browser is treated like a session that is still being checked, so the form does
    // not claim that the user is signed out.
    switch (m_browser ? m_browser->workspaceSessionState().kind() : WorkspaceSessionState::Checking) {
    case WorkspaceSessionState::Authenticated:
        return QStringLiteral("authenticated");
    case WorkspaceSessionState::Unavailable:
        return QStringLiteral("unavailable");
    case WorkspaceSessionState::SignedOut:
        return QStringLiteral("signedOut");
    case WorkspaceSessionState::Checking:
        break;
    }
    return QStringLiteral("checking");
}

void SettingsController::sessionStateChanged()
{
    const WorkspaceSessionState state = m_browser->workspaceSessionState();
    // A repeated signal with an equal state must stop here, because the steps below erase the
    // typed key and the instruction drafts.
    if (state == m_lastState)
        return;
    m_lastState = state;
    // The connection made in the constructor rebuilds the profile list during this emit, before
    // the drafts and statuses are cleared below.
    Q_EMIT sessionChanged();
    refreshOpenAIKeyState();
    clearInstructionState();
}

// ---- OpenAI key ---------------------------------------------------------------------------

void SettingsController::setOpenAIAPIKey(const QString &key)
{
    // Writing back the value already held emits nothing, which keeps a two-way binding from
    // circling.
    if (key == m_openAIAPIKey)
        return;
    m_openAIAPIKey = key;
    Q_EMIT openAIChanged();
}

bool SettingsController::canSaveKey() const
{
    // A missing keychain counts as busy. saveOpenAIKey relies on that: once this method returns
    // true, it uses m_keychain without a check of its own.
    const bool busy = m_keyJobRunning || (m_keychain && m_keychain->isBusy()) || !m_keychain;
    return SettingsRules::canSaveKey(isSignedIn(), m_openAIAPIKey, busy);
}

bool SettingsController::canRemoveKey() const
{
    // As in canSaveKey, a missing keychain blocks the action, so removeOpenAIKey can use the
    // pointer directly.
    const bool busy = m_keyJobRunning || (m_keychain && m_keychain->isBusy()) || !m_keychain;
    return SettingsRules::canRemoveKey(m_hasSavedOpenAIKey, busy);
}

void SettingsController::refreshOpenAIKeyState()
{
    // The typed key belongs to the account it was typed under and must not carry over when this
    // runs for a change of account. A caller that only wants a new status loses the typed text as
    // well.
    m_openAIAPIKey.clear();
    m_hasSavedOpenAIKey = m_keychain && m_keychain->hasSavedAPIKeyHint(currentUserID());
    m_openAIKeyStatus = SettingsRules::keyStatusText(isSignedIn(), m_hasSavedOpenAIKey);
    Q_EMIT openAIChanged();
}

void SettingsController::saveOpenAIKey()
{
    if (!canSaveKey())
        return;
    // The id is fixed now and captured by the callback, which compares it with the account signed
    // in when the answer comes.
    const std::optional<QString> accountID = currentUserID();
    // Set before the call, not after it: the callback clears the flag, and a callback that ran at
    // once would otherwise leave it stuck at true.
    m_keyJobRunning = true;
    Q_EMIT openAIChanged();
    m_keychain->saveAPIKey(
        m_openAIAPIKey, accountID, this, [this, accountID](const std::optional<OpenAIKeychainError> &error) {
            // Cleared ahead of the account check, since the job is over whichever account is on
            // show; otherwise both buttons would stay disabled after a switch.
            m_keyJobRunning = false;
            if (currentUserID() != accountID) {
                // Another account by now: its own state is what the form shows.
                refreshOpenAIKeyState();
                return;
            }
            // A failure leaves the typed key and the saved flag as they were, so the user can try
            // again without typing the key anew.
            if (error) {
                m_openAIKeyStatus = QStringLiteral("Could not save API key: ") + error->description();
            } else {
                m_openAIAPIKey.clear();
                m_hasSavedOpenAIKey = true;
                m_openAIKeyStatus = QStringLiteral("API key saved in your keyring for this account.");
            }
            Q_EMIT openAIChanged();
        });
}

void SettingsController::removeOpenAIKey()
{
    if (!canRemoveKey())
        return;
    // Follows the same pattern as saveOpenAIKey: capture the account, raise the flag, announce it,
    // then start the job.
    const std::optional<QString> accountID = currentUserID();
    m_keyJobRunning = true;
    Q_EMIT openAIChanged();
    m_keychain->deleteAPIKey(accountID, this, [this, accountID](const std::optional<OpenAIKeychainError> &error) {
        m_keyJobRunning = false;
        if (currentUserID() != accountID) {
            refreshOpenAIKeyState();
            return;
        }
        // After a failure m_hasSavedOpenAIKey stays true, so the key can still be removed by
        // another attempt.
        if (error) {
            m_openAIKeyStatus = QStringLiteral("Could not remove API key: ") + error->description();
        } else {
            m_openAIAPIKey.clear();
            m_hasSavedOpenAIKey = false;
            m_openAIKeyStatus = QStringLiteral("API key removed.");
        }
        Q_EMIT openAIChanged();
    });
}

void SettingsController::openCreateKeyPage()
{
    if (m_browser && m_browser->launcher())
        m_browser->launcher()->openUrl(SettingsRules::createKeyURL());
}

// ---- Model routing ------------------------------------------------------------------------

QString SettingsController::activeSelectionName() const
{
    // Without a browser, this and the two methods below describe a default-constructed provider.
    return SettingsRules::activeSelectionName(m_browser ? m_browser->selectedModelProvider() : TorvaneModelProvider());
}

QString SettingsController::providerCaption() const
{
    return SettingsRules::providerCaption(m_browser ? m_browser->selectedModelProvider() : TorvaneModelProvider());
}

QString SettingsController::selectedProvider() const
{
    return (m_browser ? m_browser->selectedModelProvider() : TorvaneModelProvider()).raw();
}

void SettingsController::selectModelProvider(const QString &raw)
{
    // Text that names no provider gives an empty result, and the current selection stays.
    const auto provider = TorvaneModelProvider::fromRaw(raw);
    if (m_browser && provider)
        m_browser->selectModelProvider(*provider);
}

void SettingsController::presentSignIn()
{
    if (m_browser)
        m_browser->presentAuthentication(DesktopAuthIntent::SignIn);
}

void SettingsController::presentAccountCreation()
{
    if (m_browser)
        m_browser->presentAuthentication(DesktopAuthIntent::SignUp);
}

void SettingsController::openModelSettings()
{
    if (m_browser)
        m_browser->load(SettingsRules::modelSettingsURL(m_browser->managedBrowserBaseURL()));
}

void SettingsController::watchAgent()
{
    // Returning here also skips destinationOpened, so the pane does not close when nothing was
    // opened.
    if (!m_browser)
        return;
    m_browser->openInAppBrowserTab(SettingsRules::watchAgentURL(m_browser->managedBrowserBaseURL()),
                                   QStringLiteral("Watch agent"));
    Q_EMIT destinationOpened();
}

// ---- Preferences --------------------------------------------------------------------------

namespace {
// Maps a field name to a pointer to the matching bool member, so that one getter and one setter
// serve all the switches. The result is null for an unknown name and must be tested before use.
bool DesktopAccountPreferences::*preferenceField(const QString &field)
{
    // Built once, on the first call. A new switch needs an entry here and its name in the list in
    // preferences(); a name found only in that list would read as false.
    static const QHash<QString, bool DesktopAccountPreferences::*> fields{
        {QStringLiteral("autoModelHandoffEnabled"), &DesktopAccountPreferences::autoModelHandoffEnabled},
        {QStringLiteral("useOpenAIFallback"), &DesktopAccountPreferences::useOpenAIFallback},
        {QStringLiteral("showInspector"), &DesktopAccountPreferences::showInspector},
        {QStringLiteral("dailyBriefEnabled"), &DesktopAccountPreferences::dailyBriefEnabled},
        {QStringLiteral("requireApprovalForSpend"), &DesktopAccountPreferences::requireApprovalForSpend},
        {QStringLiteral("requireApprovalForCustomerMessages"),
         &DesktopAccountPreferences::requireApprovalForCustomerMessages},
    };
    return fields.value(field, nullptr);
}
} // namespace

bool SettingsController::preference(const QString &field) const
{
    // False can mean that the switch is off, that the name is unknown or that no browser is set;
    // the caller cannot tell these apart.
    const auto member = preferenceField(field);
    if (!m_browser || !member)
        return false;
    return m_browser->desktopPreferences().*member;
}

QVariantMap SettingsController::preferences() const
{
    QVariantMap values;
    for (const QString &field :
         {QStringLiteral("autoModelHandoffEnabled"), QStringLiteral("useOpenAIFallback"),
          QStringLiteral("showInspector"), QStringLiteral("dailyBriefEnabled"),
          QStringLiteral("requireApprovalForSpend"), QStringLiteral("requireApprovalForCustomerMessages")})
        values.insert(field, preference(field));
    return values;
}

void SettingsController::setPreference(const QString &field, bool value)
{
    const auto member = preferenceField(field);
    if (!m_browser || !member)
        return;
    // The change is handed over as a function that edits one member, so the other preferences are
    // not touched. Nothing is emitted here: the form follows when the browser reports
    // desktopPreferencesChanged. The lambda holds copies and does not depend on this call's
    // arguments.
    m_browser->updateDesktopPreferences(
        [member, value](DesktopAccountPreferences &preferences) { preferences.*member = value; });
}

QString SettingsController::selectedThemeID() const
{
    return SettingsRules::selectedThemeID(m_browser ? m_browser->desktopPreferences().interfaceStyle : QString());
}

void SettingsController::selectTheme(const QString &themeID)
{
    // Only an id that names a known theme is stored, and it is the theme's own id that is written,
    // not the text passed in.
    const std::optional<TorvaneTheme> theme = TorvaneTheme::fromId(themeID);
    if (!m_browser || !theme)
        return;
    m_browser->updateDesktopPreferences(
        [id = theme->id()](DesktopAccountPreferences &preferences) { preferences.interfaceStyle = id; });
}

// ---- Agent instructions -------------------------------------------------------------------

std::optional<AgentInstructionProfile> SettingsController::profile(const QString &profileID) const
{
    // Gives a copy of the profile, or nothing if there is no browser or no match. Callers may
    // dereference the result only after a check such as canSaveInstructions has passed.
    if (!m_browser)
        return std::nullopt;
    for (const AgentInstructionProfile &candidate : m_browser->agentInstructionProfiles()) {
        if (candidate.id == profileID)
            return candidate;
    }
    return std::nullopt;
}

void SettingsController::refreshInstructionProfiles()
{
    // The list is emptied whenever nobody is signed in, whatever profiles the browser still holds.
    m_instructionProfiles->setProfiles(m_browser && isSignedIn() ? m_browser->agentInstructionProfiles()
                                                                 : QList<AgentInstructionProfile>());
}

void SettingsController::bumpInstructions()
{
    // Call this after the drafts, statuses or saving id have been changed, not before, since
    // directly connected listeners read them again during the emit.
    ++m_instructionRevision;
    Q_EMIT instructionsChanged();
}

void SettingsController::clearInstructionState()
{
    m_agentInstructionDrafts.clear();
    m_agentInstructionSaveStatus.clear();
    m_savingAgentID.reset();
    // Together with the reset above, this makes the reply to a save begun earlier fail the test in
    // sendInstructions, so it cannot refill the maps just cleared.
    ++m_saveSerial;
    bumpInstructions();
}

QString SettingsController::editorText(const QString &profileID) const
{
    // The lookup asks whether a draft exists, not whether it has text. A user who deletes
    // everything has an empty draft, and the saved text must not spring back into the editor.
    if (const auto draft = m_agentInstructionDrafts.constFind(profileID); draft != m_agentInstructionDrafts.cend())
        return *draft;
    const auto found = profile(profileID);
    return found ? SettingsRules::savedText(*found) : QString();
}

void SettingsController::setDraft(const QString &profileID, const QString &text)
{
    // The editor echoes every text it is given; only a change is the user's typing.
    if (text == editorText(profileID))
        return;
    // A draft stays even when the text returns to the saved one. With "A" saved, typing "AB" and
    // then "A" leaves the draft "A"; canSaveInstructions compares it with the saved lines and
    // finds nothing to save.
    m_agentInstructionDrafts.insert(profileID, text);
    // The earlier status, such as a success message, no longer describes the edited text.
    m_agentInstructionSaveStatus.insert(profileID, QString());
    bumpInstructions();
}

QString SettingsController::instructionStatus(const QString &profileID) const
{
    return m_agentInstructionSaveStatus.value(profileID);
}

QString SettingsController::profileCaption(const QString &profileID) const
{
    const auto found = profile(profileID);
    return found ? SettingsRules::profileCaption(*found) : QString();
}

bool SettingsController::canSaveInstructions(const QString &profileID) const
{
    const auto found = profile(profileID);
    // The last argument is true while any agent is being saved, not just this one, so only one
    // save runs at a time and a single m_savingAgentID is enough.
    return found && SettingsRules::canSaveInstructions(*found, editorText(profileID), m_savingAgentID.has_value());
}

bool SettingsController::canRestoreInstructions(const QString &profileID) const
{
    const auto found = profile(profileID);
    return found && SettingsRules::canRestoreInstructions(*found, m_savingAgentID.has_value());
}

void SettingsController::saveInstructions(const QString &profileID)
{
    if (!canSaveInstructions(profileID))
        return;
    // The check above has shown that the profile exists, which makes the dereference valid. The
    // normalized lines are sent, not the raw text of the editor.
    sendInstructions(*profile(profileID), SettingsRules::normalizedInstructions(editorText(profileID)),
                     QStringLiteral("Saved for new huddles."));
}

void SettingsController::restoreInstructions(const QString &profileID)
{
    if (!canRestoreInstructions(profileID))
        return;
    // A restore is an ordinary save whose lines come from the profile, so any draft is left out of
    // it.
    const AgentInstructionProfile found = *profile(profileID);
    sendInstructions(found, SettingsRules::defaultsToRestore(found),
                     QStringLiteral("Role-specific defaults restored."));
}

void SettingsController::sendInstructions(const AgentInstructionProfile &profile, const QStringList &lines,
                                          const QString &successText)
{
    const QString id = profile.id;
    // Each save takes a new number. If this one gets 5 and a change of session then raises the
    // counter to 6, the reply still carries 5 and is ignored.
    const quint64 serial = ++m_saveSerial;
    // The saving id and the status are set before the request goes out, so that a reply delivered
    // at once finds the state it expects.
    m_savingAgentID = id;
    m_agentInstructionSaveStatus.insert(id, QStringLiteral("Saving\u2026"));
    bumpInstructions();
    // The form may be destroyed before the reply comes; the guarded pointer is then null and the
    // callback returns without touching it.
    QPointer<SettingsController> self(this);
    m_browser->updateAgentInstructions(
        id, lines,
        [self, id, serial, successText](const std::variant<AgentInstructionProfile, DesktopAPIRequestError> &result) {
            // Only the save still waited for: the pane may have been reset in between.
            if (!self || serial != self->m_saveSerial || self->m_savingAgentID != id)
                return;
            self->m_savingAgentID.reset();
            if (const auto *updated = std::get_if<AgentInstructionProfile>(&result)) {
                // The draft becomes the lines the service returned, so the editor shows what was
                // stored and not the text as it was typed.
                self->m_agentInstructionDrafts.insert(id, updated->instructions.join(QLatin1Char('\n')));
                self->m_agentInstructionSaveStatus.insert(id, successText);
            } else {
                // The draft is left alone on failure, so the user's text survives for another
                // attempt.
                self->m_agentInstructionSaveStatus.insert(id, std::get<DesktopAPIRequestError>(result).description());
            }
            self->bumpInstructions();
        });
}
