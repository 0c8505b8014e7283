#pragma once

#include "foundation/sessionmodels.h"
#include "host/desktopbrowsermodel.h"
#include "messaging/messagingrules.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The "Save channel conversations" block of the settings: which channel conversations the
// service saves (loaded when shown, every change saved at once) and the call PIN, which is
// shown once, right after it was created, and never stored.
class ChannelHistoryBlock : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DesktopBrowserModel *browser READ browser WRITE setBrowser NOTIFY browserChanged)
    Q_PROPERTY(bool saveCalls READ saveCalls NOTIFY changed)
    Q_PROPERTY(bool saveSms READ saveSms NOTIFY changed)
    Q_PROPERTY(bool saveImessage READ saveImessage NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(bool switchesEnabled READ switchesEnabled NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString callPin READ callPin NOTIFY changed)
    Q_PROPERTY(QString pinStatus READ pinStatus NOTIFY changed)
    Q_PROPERTY(bool pinLoading READ pinLoading NOTIFY changed)
    Q_PROPERTY(bool canCreatePin READ canCreatePin NOTIFY changed)

public:
    enum Choice { Calls, Sms, IMessage };
    Q_ENUM(Choice)

    explicit ChannelHistoryBlock(QObject *parent = nullptr);

    DesktopBrowserModel *browser() const { return m_browser; }
    void setBrowser(DesktopBrowserModel *browser);
    const MessagingRules::ConversationValues &preferences() const { return m_preferences; }
    bool saveCalls() const { return m_preferences.saveCalls; }
    bool saveSms() const { return m_preferences.saveSms; }
    bool saveImessage() const { return m_preferences.saveImessage; }
    bool loading() const { return m_loading; }
    bool available() const { return m_available; }
    bool switchesEnabled() const { return !m_loading && m_available; }
    QString status() const { return m_status; }
    QString callPin() const { return m_callPin; }
    QString pinStatus() const { return m_pinStatus; }
    bool pinLoading() const { return m_pinLoading; }
    bool canCreatePin() const { return !m_pinLoading && m_available; }

    // The view calls it once it is shown: the first load, and from then on a fresh load at
    // every change of the account session.
    Q_INVOKABLE void start();
    // Loads the choices.
    Q_INVOKABLE void load();
    // A flipped switch: saves the stored choices with that one changed. The switch keeps
    // showing the stored value until the reply brings the new one.
    Q_INVOKABLE void setChoice(int choice, bool value);
    Q_INVOKABLE void generatePin();

Q_SIGNALS:
    void browserChanged();
    void changed();

private:
    void request(const std::optional<MessagingRules::ConversationValues> &values);
    void sessionChanged();

    QPointer<DesktopBrowserModel> m_browser;
    MessagingRules::ConversationValues m_preferences;
    bool m_loading = true;
    bool m_available = false;
    QString m_status;
    QString m_callPin;
    QString m_pinStatus;
    bool m_pinLoading = false;
    bool m_started = false;
    std::optional<WorkspaceSessionState> m_shownState;
};
