#pragma once

#include "chat/openaikeychain.h"
#include "foundation/keyedlistmodel.h"
#include "foundation/sessionmodels.h"
#include "foundation/themechoicelistmodel.h"
#include "host/desktopbrowsermodel.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The state of one opening of the settings pane (the view builds a new one each time):
// the typed OpenAI key and its status line, the agent-instruction drafts and statuses,
// and every enabling rule and derived text the form shows. Everything else is read from
// the model and changed through its account operations or the key store.
// The agents whose standing instructions the form edits, keyed by agent id, so that an
// editor stays open and keeps its text while a save replaces the list.
class AgentInstructionProfileListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings controller owns the profile list.")

public:
    enum Role { ProfileIdRole = Qt::UserRole + 1, ProfileRole };
    Q_ENUM(Role)

    explicit AgentInstructionProfileListModel(QObject *parent = nullptr);
    void setProfiles(const QList<AgentInstructionProfile> &profiles);
};

class SettingsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DesktopBrowserModel *browser READ browser WRITE setBrowser NOTIFY browserChanged)
    Q_PROPERTY(OpenAIKeychain *keychain READ keychain WRITE setKeychain NOTIFY keychainChanged)

    Q_PROPERTY(bool signedIn READ isSignedIn NOTIFY sessionChanged)
    // What the Account section shows: "checking", "signedOut", "unavailable" or "authenticated".
    Q_PROPERTY(QString accountState READ accountState NOTIFY sessionChanged)
    // OpenAI key
    Q_PROPERTY(QString openAIAPIKey READ openAIAPIKey WRITE setOpenAIAPIKey NOTIFY openAIChanged)
    Q_PROPERTY(QString openAIKeyStatus READ openAIKeyStatus NOTIFY openAIChanged)
    Q_PROPERTY(bool hasSavedOpenAIKey READ hasSavedOpenAIKey NOTIFY openAIChanged)
    Q_PROPERTY(bool keyFieldEnabled READ isSignedIn NOTIFY sessionChanged)
    Q_PROPERTY(bool canSaveKey READ canSaveKey NOTIFY openAIChanged)
    Q_PROPERTY(bool canRemoveKey READ canRemoveKey NOTIFY openAIChanged)
    Q_PROPERTY(bool keyJobRunning READ isKeyJobRunning NOTIFY openAIChanged)
    // Model routing
    Q_PROPERTY(QString activeSelectionName READ activeSelectionName NOTIFY modelProviderChanged)
    Q_PROPERTY(QString providerCaption READ providerCaption NOTIFY modelProviderChanged)
    Q_PROPERTY(QString selectedProvider READ selectedProvider NOTIFY modelProviderChanged)
    // The six preference switches by field name ("showInspector", ...), as the model holds them.
    Q_PROPERTY(QVariantMap preferences READ preferences NOTIFY preferencesChanged)
    // Appearance
    Q_PROPERTY(QString selectedThemeID READ selectedThemeID NOTIFY preferencesChanged)
    Q_PROPERTY(ThemeChoiceListModel *themeList READ themeList CONSTANT)
    // Agent instructions: bumps on every change of drafts, statuses or the in-flight save,
    // so that bindings over the per-profile functions below re-read.
    Q_PROPERTY(int instructionRevision READ instructionRevision NOTIFY instructionsChanged)
    Q_PROPERTY(QString savingAgentID READ savingAgentID NOTIFY instructionsChanged)
    // The account's agents, while signed in (none otherwise).
    Q_PROPERTY(AgentInstructionProfileListModel *instructionProfiles READ instructionProfiles CONSTANT)

public:
    explicit SettingsController(QObject *parent = nullptr);

    DesktopBrowserModel *browser() const { return m_browser; }
    void setBrowser(DesktopBrowserModel *browser);
    OpenAIKeychain *keychain() const { return m_keychain; }
    void setKeychain(OpenAIKeychain *keychain);

    bool isSignedIn() const { return currentUserID().has_value(); }
    std::optional<QString> currentUserID() const;
    QString accountState() const;

    QString openAIAPIKey() const { return m_openAIAPIKey; }
    void setOpenAIAPIKey(const QString &key);
    QString openAIKeyStatus() const { return m_openAIKeyStatus; }
    bool hasSavedOpenAIKey() const { return m_hasSavedOpenAIKey; }
    bool canSaveKey() const;
    bool canRemoveKey() const;
    bool isKeyJobRunning() const { return m_keyJobRunning; }

    Q_INVOKABLE void refreshOpenAIKeyState();
    Q_INVOKABLE void saveOpenAIKey();
    Q_INVOKABLE void removeOpenAIKey();
    Q_INVOKABLE void openCreateKeyPage();

    QString activeSelectionName() const;
    QString providerCaption() const;
    QString selectedProvider() const;
    Q_INVOKABLE void selectModelProvider(const QString &raw);
    Q_INVOKABLE void openModelSettings();
    // The sign-in form, to sign in or to create an account.
    Q_INVOKABLE void presentSignIn();
    Q_INVOKABLE void presentAccountCreation();
    Q_INVOKABLE void watchAgent();

    // The six preference switches, by field name ("showInspector", ...).
    Q_INVOKABLE bool preference(const QString &field) const;
    QVariantMap preferences() const;
    Q_INVOKABLE void setPreference(const QString &field, bool value);

    QString selectedThemeID() const;
    ThemeChoiceListModel *themeList() const { return m_themeList; }
    AgentInstructionProfileListModel *instructionProfiles() const { return m_instructionProfiles; }
    Q_INVOKABLE void selectTheme(const QString &themeID);

    int instructionRevision() const { return m_instructionRevision; }
    QString savingAgentID() const { return m_savingAgentID.value_or(QString()); }
    Q_INVOKABLE QString editorText(const QString &profileID) const;
    Q_INVOKABLE void setDraft(const QString &profileID, const QString &text);
    Q_INVOKABLE QString instructionStatus(const QString &profileID) const;
    Q_INVOKABLE QString profileCaption(const QString &profileID) const;
    Q_INVOKABLE bool canSaveInstructions(const QString &profileID) const;
    Q_INVOKABLE bool canRestoreInstructions(const QString &profileID) const;
    Q_INVOKABLE void saveInstructions(const QString &profileID);
    Q_INVOKABLE void restoreInstructions(const QString &profileID);

Q_SIGNALS:
    void browserChanged();
    void keychainChanged();
    void sessionChanged();
    void openAIChanged();
    void modelProviderChanged();
    void preferencesChanged();
    void instructionsChanged();
    // The user was sent somewhere outside the settings; the pane closes.
    void destinationOpened();

private:
    std::optional<AgentInstructionProfile> profile(const QString &profileID) const;
    void sessionStateChanged();
    void refreshInstructionProfiles();
    void sendInstructions(const AgentInstructionProfile &profile, const QStringList &lines, const QString &successText);
    void clearInstructionState();
    void bumpInstructions();

    QPointer<DesktopBrowserModel> m_browser;
    ThemeChoiceListModel *m_themeList;
    AgentInstructionProfileListModel *m_instructionProfiles;
    QPointer<OpenAIKeychain> m_keychain;
    WorkspaceSessionState m_lastState;

    QString m_openAIAPIKey;
    QString m_openAIKeyStatus;
    bool m_hasSavedOpenAIKey = false;
    bool m_keyJobRunning = false;

    QHash<QString, QString> m_agentInstructionDrafts;
    QHash<QString, QString> m_agentInstructionSaveStatus;
    std::optional<QString> m_savingAgentID;
    quint64 m_saveSerial = 0;
    int m_instructionRevision = 0;
};
