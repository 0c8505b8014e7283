#pragma once

#include "host/desktopbrowsermodel.h"
#include "messaging/messagingrules.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The compose sheet's state: the channel, the typed recipient and message, and the outcome
// of the last open attempt. The sheet sends nothing itself: it copies the message, hands a
// link to the desktop's messaging application and says what happened. Each presentation
// makes a new one, so nothing is kept between presentations.
class MessagingSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DesktopBrowserModel *browser READ browser WRITE setBrowser NOTIFY browserChanged)
    Q_PROPERTY(int channel READ channelIndex WRITE setChannelIndex NOTIFY channelChanged)
    Q_PROPERTY(QString channelName READ channelName NOTIFY channelChanged)
    Q_PROPERTY(QString channelSymbol READ channelSymbol NOTIFY channelChanged)
    Q_PROPERTY(QString recipientPlaceholder READ recipientPlaceholder NOTIFY channelChanged)
    Q_PROPERTY(QString openTitle READ openTitle NOTIFY channelChanged)
    // [{name, symbol}] in the channels' order.
    Q_PROPERTY(QVariantList channels READ channels CONSTANT)
    Q_PROPERTY(QString recipient READ recipient WRITE setRecipient NOTIFY recipientChanged)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(bool canOpen READ canOpen NOTIFY recipientChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)

public:
    explicit MessagingSheetState(QObject *parent = nullptr);

    DesktopBrowserModel *browser() const { return m_browser; }
    void setBrowser(DesktopBrowserModel *browser);
    // WhatsApp's web click-to-chat host; the build's unless a test sets another.
    void setClickToChatHost(const QString &host) { m_clickToChatHost = host; }

    MessagingRules::ComposeChannel channel() const { return m_channel; }
    int channelIndex() const { return int(m_channel); }
    void setChannelIndex(int index);
    QString channelName() const { return MessagingRules::channelInfo(m_channel).name; }
    QString channelSymbol() const { return MessagingRules::channelInfo(m_channel).symbol; }
    QString recipientPlaceholder() const { return MessagingRules::channelInfo(m_channel).placeholder; }
    QString openTitle() const { return QStringLiteral("Open ") + channelName(); }
    QVariantList channels() const;
    QString recipient() const { return m_recipient; }
    void setRecipient(const QString &text);
    QString message() const { return m_message; }
    void setMessage(const QString &text);
    bool canOpen() const;
    QString status() const { return m_status; }

    // The open button: copies the message and hands the channel's link to the desktop.
    Q_INVOKABLE void openMessage();

Q_SIGNALS:
    void browserChanged();
    void channelChanged();
    void recipientChanged();
    void messageChanged();
    void statusChanged();

private:
    enum class Outcome { opened, refused, noHandler };
    Outcome openLink(const QString &scheme, const std::optional<QUrl> &link) const;
    Outcome openWhatsApp(const QString &recipient) const;
    void setStatus(const QString &text);

    QPointer<DesktopBrowserModel> m_browser;
    QString m_clickToChatHost;
    MessagingRules::ComposeChannel m_channel = MessagingRules::ComposeChannel::iMessage;
    QString m_recipient;
    QString m_message;
    QString m_status;
};
