#pragma once

#include "host/desktopbrowsermodel.h"
#include "messaging/messagingrules.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The account's private iMessage route and the relay's state, behind the messaging screen:
// it fetches and rotates the route, reads the relay heartbeat, derives everything the screen
// shows and writes the messaging status chip into the host model. One per screen, created
// with it; it keeps nothing on disk.
class IMessageBridgeModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DesktopBrowserModel *browser READ browser WRITE setBrowser NOTIFY browserChanged)

    Q_PROPERTY(ChannelStateValue channelState READ channelStateValue NOTIFY changed)
    Q_PROPERTY(RouteStateValue routeState READ routeStateValue NOTIFY changed)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY changed)
    Q_PROPERTY(bool isLive READ isLive NOTIFY changed)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY changed)
    Q_PROPERTY(bool requiresSignIn READ requiresSignIn NOTIFY changed)
    Q_PROPERTY(QString recoveryMessage READ recoveryMessage NOTIFY changed)
    Q_PROPERTY(QString routeDetail READ routeDetail NOTIFY changed)
    Q_PROPERTY(QString agentName READ agentName NOTIFY changed)
    Q_PROPERTY(QString recipient READ recipientText NOTIFY changed)
    Q_PROPERTY(bool hasRecipient READ hasRecipient NOTIFY changed)
    Q_PROPERTY(QString maskedRecipient READ maskedRecipient NOTIFY changed)
    Q_PROPERTY(QString routeCode READ routeCodeText NOTIFY changed)
    Q_PROPERTY(bool hasRouteCode READ hasRouteCode NOTIFY changed)
    Q_PROPERTY(bool hasPrivateRouteQRCode READ hasPrivateRouteQRCode NOTIFY changed)
    Q_PROPERTY(bool isMessagingRouteComplete READ isMessagingRouteComplete NOTIFY changed)
    Q_PROPERTY(QString qrPayload READ qrPayloadText NOTIFY changed)
    Q_PROPERTY(bool isBlueRelayReady READ isBlueRelayReady NOTIFY changed)
    Q_PROPERTY(bool canOpenMessages READ canOpenMessages NOTIFY changed)
    Q_PROPERTY(bool canRotate READ canRotate NOTIFY changed)
    // Empty while an application takes text-message links.
    Q_PROPERTY(QString messagesHandlerNote READ messagesHandlerNote NOTIFY changed)
    // The status cards and the scan card.
    Q_PROPERTY(QString relayValue READ relayValue NOTIFY changed)
    Q_PROPERTY(QString relayDetail READ relayDetail NOTIFY changed)
    Q_PROPERTY(QString relaySymbol READ relaySymbol NOTIFY changed)
    Q_PROPERTY(QString routeValue READ routeValue NOTIFY changed)
    Q_PROPERTY(QString routeSymbol READ routeSymbol NOTIFY changed)
    Q_PROPERTY(QString scanTitle READ scanTitle NOTIFY changed)
    Q_PROPERTY(QString scanDescription READ scanDescription NOTIFY changed)
    Q_PROPERTY(QString qrAccessibleName READ qrAccessibleName NOTIFY changed)
    Q_PROPERTY(QString qrAccessibleHint READ qrAccessibleHint NOTIFY changed)
    Q_PROPERTY(QString qrHelp READ qrHelp NOTIFY changed)
    Q_PROPERTY(QString qrNote READ qrNote NOTIFY changed)

public:
    enum ChannelStateValue { Checking, Running, Stopped, Unavailable };
    Q_ENUM(ChannelStateValue)
    enum RouteStateValue { Loading, Ready, Rotating, Error };
    Q_ENUM(RouteStateValue)

    using Clock = std::function<QDateTime()>;
    using RouteCompletion = std::function<void()>;

    explicit IMessageBridgeModel(QObject *parent = nullptr);

    DesktopBrowserModel *browser() const { return m_browser; }
    // Set once, when the screen builds the model.
    void setBrowser(DesktopBrowserModel *browser);
    // The heartbeat's "now"; the system clock unless a test sets one.
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Runs once per model: the chip goes to connecting, then the first refresh.
    Q_INVOKABLE void start();
    // Reads the heartbeat and fetches the route; ignored while one runs.
    Q_INVOKABLE void refresh();
    // A new code for the held route; ignored without one and while loading or rotating.
    Q_INVOKABLE void rotateCode();
    // Puts the code on the clipboard and opens a text message to the route's address.
    Q_INVOKABLE void openMessages();
    // Opens the QR's link in the browser.
    Q_INVOKABLE void openQRLink();
    // The banner's "Sign in".
    Q_INVOKABLE void signIn();
    // Sends one route request and applies its reply; then runs completion.
    void fetchRoute(const QString &method, const QString &path, RouteCompletion completion);

    MessagingRules::ChannelState channelState() const { return m_channelState; }
    const MessagingRules::RouteState &routeState() const { return m_routeState; }
    const std::optional<MessagingRules::MessagingRoute> &route() const { return m_route; }
    bool isRefreshing() const { return m_isRefreshing; }
    bool routeRefreshComplete() const { return m_routeRefreshComplete; }
    bool probeRefreshComplete() const { return m_probeRefreshComplete; }
    bool hasStarted() const { return m_hasStarted; }

    ChannelStateValue channelStateValue() const { return ChannelStateValue(int(m_channelState)); }
    RouteStateValue routeStateValue() const { return RouteStateValue(int(m_routeState.kind)); }
    bool isLive() const;
    bool isBusy() const;
    bool requiresSignIn() const { return MessagingRules::requiresSignIn(m_routeState); }
    QString recoveryMessage() const { return MessagingRules::recoveryMessage(m_channelState, m_routeState); }
    QString routeDetail() const { return MessagingRules::routeDetail(m_routeState); }
    QString agentName() const;
    std::optional<QString> recipient() const;
    QString recipientText() const { return recipient().value_or(QString()); }
    bool hasRecipient() const { return recipient().has_value(); }
    QString maskedRecipient() const;
    std::optional<QString> routeCode() const;
    QString routeCodeText() const { return routeCode().value_or(QString()); }
    bool hasRouteCode() const { return routeCode().has_value(); }
    bool hasPrivateRouteQRCode() const;
    bool isMessagingRouteComplete() const;
    std::optional<QUrl> qrURL() const;
    std::optional<QString> qrPayload() const;
    QString qrPayloadText() const { return qrPayload().value_or(QString()); }
    bool isBlueRelayReady() const;
    bool canOpenMessages() const;
    bool canRotate() const;
    QString messagesHandlerNote() const;
    QString relayValue() const { return MessagingRules::relayCard(m_channelState).value; }
    QString relayDetail() const { return MessagingRules::relayCard(m_channelState).detail; }
    QString relaySymbol() const { return MessagingRules::relayCard(m_channelState).symbol; }
    QString routeValue() const { return MessagingRules::routeCard(m_routeState).value; }
    QString routeSymbol() const { return MessagingRules::routeCard(m_routeState).symbol; }
    QString scanTitle() const { return scanTexts().title; }
    QString scanDescription() const { return scanTexts().description; }
    QString qrAccessibleName() const { return scanTexts().accessibleName; }
    QString qrAccessibleHint() const { return scanTexts().accessibleHint; }
    QString qrHelp() const { return scanTexts().help; }
    QString qrNote() const { return isMessagingRouteComplete() ? QString() : scanTexts().note; }

Q_SIGNALS:
    void browserChanged();
    void changed();

private:
    void setChannelState(MessagingRules::ChannelState state);
    void setRouteState(const MessagingRules::RouteState &state);
    void publishSurfaceSignal();
    void applyRouteReply(const DesktopAPIResult &result);
    void sessionRenewed();
    void checkMessagesHandler();
    MessagingRules::ScanTexts scanTexts() const;

    QPointer<DesktopBrowserModel> m_browser;
    Clock m_clock;
    MessagingRules::ChannelState m_channelState = MessagingRules::ChannelState::checking;
    MessagingRules::RouteState m_routeState;
    std::optional<MessagingRules::MessagingRoute> m_route;
    bool m_isRefreshing = false;
    bool m_routeRefreshComplete = false;
    bool m_probeRefreshComplete = false;
    bool m_hasStarted = false;
    // Whether an application takes "sms:" links, as found at the last refresh.
    bool m_hasMessagesHandler = true;
};
