/*
 * Holds one account's route and the relay state, and derives from them the answers, texts and
 * links that the messaging screen shows. A refresh reads the heartbeat at once and then requests
 * the route; the reply goes through evaluateRouteReply into m_route and m_routeState. Both state
 * setters publish a combined signal to the host before they emit changed, and the getters cache
 * nothing, so they follow the two states. A browser has to be set before start, because fetchRoute
 * sends nothing and runs no completion without one.
 */
#include "messaging/imessagebridgemodel.h"

#include "foundation/text.h"
#include "foundation/torvanelog.h"
#include "platform/applicationlauncher.h"
#include "platform/clipboard.h"
#include "platform/desktoplauncher.h"

using namespace MessagingRules;

IMessageBridgeModel::IMessageBridgeModel(QObject *parent)
    : QObject(parent)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
{ }

void IMessageBridgeModel::setBrowser(DesktopBrowserModel *browser)
{
    if (m_browser == browser)
        return;
    // Without this a renewed session of the previous browser would still clear the route held for
    // the new one.
    if (m_browser)
        disconnect(m_browser, nullptr, this, nullptr);
    m_browser = browser;
    if (m_browser)
        connect(m_browser, &DesktopBrowserModel::sessionGenerationRenewed, this, &IMessageBridgeModel::sessionRenewed);
    Q_EMIT browserChanged();
    Q_EMIT changed();
}

void IMessageBridgeModel::start()
{
    if (m_hasStarted)
        return;
    // Nothing resets this flag; sessionRenewed reads it too, so that a renewal before the first
    // start does not fetch.
    m_hasStarted = true;
    if (m_browser)
        m_browser->setMessagingSignal(DesktopSurfaceSignal::Connecting);
    refresh();
}

void IMessageBridgeModel::refresh()
{
    if (m_isRefreshing)
        return;
    m_isRefreshing = true;
    m_routeRefreshComplete = false;
    m_probeRefreshComplete = false;
    // The route goes to loading before the channel state is touched. The other order would publish
    // a leftover sign-in error to the host once more.
    setRouteState({RouteStateKind::loading, {}});
    setChannelState(ChannelState::checking);
    // An unset variable becomes nullopt and an empty one is passed on as text; readRelayHeartbeat
    // answers unavailable for both.
    const auto variable = qEnvironmentVariableIsSet(heartbeatVariable())
        ? std::optional<QString>(qEnvironmentVariable(heartbeatVariable()))
        : std::nullopt;
    setChannelState(readRelayHeartbeat(variable, m_clock()));
    m_probeRefreshComplete = true;
    checkMessagesHandler();
    QPointer<IMessageBridgeModel> self(this);
    fetchRoute(QStringLiteral("GET"), routePath(), [self] {
        if (!self)
            return;
        self->m_routeRefreshComplete = true;
        // The heartbeat half is finished before the request leaves, so the reply ends the refresh.
        // The completion runs after a failed reply as well, which frees the guard at the top for
        // the next attempt.
        if (self->m_routeRefreshComplete && self->m_probeRefreshComplete && self->m_isRefreshing) {
            self->m_isRefreshing = false;
            Q_EMIT self->changed();
        }
    });
}

void IMessageBridgeModel::rotateCode()
{
    if (!m_route)
        return;
    if (m_routeState.kind == RouteStateKind::loading || m_routeState.kind == RouteStateKind::rotating)
        return;
    // m_route is kept meanwhile, so the old code stays readable, but the rotating state makes
    // isBusy true and with it withholds the QR payload.
    setRouteState({RouteStateKind::rotating, {}});
    QPointer<IMessageBridgeModel> self(this);
    fetchRoute(QStringLiteral("POST"), rotatePath(), [self] {
        if (!self)
            return;
        // A failed rotation retired the old code: fetch what the account has now.
        if (self->m_routeState.kind == RouteStateKind::error && !self->m_route) {
            // A reply with a route but no usable address also ends in error, yet it leaves m_route
            // set and is not fetched again. This GET has an empty completion, so its own failure
            // is shown and not retried.
            self->setRouteState({RouteStateKind::loading, {}});
            self->fetchRoute(QStringLiteral("GET"), routePath(), {});
        }
    });
}

void IMessageBridgeModel::fetchRoute(const QString &method, const QString &path, RouteCompletion completion)
{
    if (!m_browser)
        return;
    const std::optional<QByteArray> body
        = method == QLatin1String("POST") ? std::optional<QByteArray>(rotateBody()) : std::nullopt;
    QPointer<IMessageBridgeModel> self(this);
    m_browser->performAuthenticatedAPIRequest(
        path, method, body, {}, [self, completion = std::move(completion)](const DesktopAPIResult &result) {
            // The screen may be gone: the reply has nobody to tell.
            if (!self)
                return;
            // The reply is applied before the completion runs, because rotateCode's completion
            // decides by the new state.
            self->applyRouteReply(result);
            if (completion)
                completion();
        });
}

void IMessageBridgeModel::applyRouteReply(const DesktopAPIResult &result)
{
    RouteReply reply = evaluateRouteReply(result);
    if (reply.route) {
        m_route = std::move(reply.route);
        // A route with an unusable address, say one of only five digits, is kept in the error
        // state. Its code and QR can still be shown while opening Messages stays disabled.
        const bool usable = isMessageAddress(m_route->resolvedRecipient());
        setRouteState(usable ? RouteState{RouteStateKind::ready, {}}
                             : RouteState{RouteStateKind::error, relayAddressMissing()});
    } else {
        qCInfo(TorvaneLog::lifecycle()).noquote() << "Messaging route unavailable";
        m_route.reset();
        setRouteState({RouteStateKind::error, reply.error});
    }
    // The route may change while the state stays (a rotation replacing a ready route).
    Q_EMIT changed();
}

void IMessageBridgeModel::openMessages()
{
    const auto address = recipient();
    const auto code = routeCode();
    if (!address || !code || !m_browser)
        return;
    // The link carries only the address, so the code travels by clipboard. It is placed there
    // before the handler check and is therefore at hand even when no application takes the link.
    Clipboard *board = m_browser->clipboard();
    board->clear();
    board->setText(*code);
    checkMessagesHandler();
    if (!m_hasMessagesHandler)
        return;
    if (const auto link = routeMessagesLink(*address))
        m_browser->launcher()->openUrl(*link);
}

void IMessageBridgeModel::openQRLink()
{
    // qrPayload is empty while the route loads or rotates, so a link about to be replaced is not
    // opened.
    if (!qrPayload() || !m_browser)
        return;
    if (const auto link = qrURL())
        m_browser->launcher()->openUrl(*link);
}

void IMessageBridgeModel::signIn()
{
    if (m_browser)
        m_browser->presentAuthentication(DesktopAuthIntent::SignIn);
}

void IMessageBridgeModel::sessionRenewed()
{
    // Replies of the earlier account never arrive: nothing would clear the flags, and its
    // route must not stay on screen.
    m_route.reset();
    // Has to be cleared before the refresh below, whose guard would otherwise return at once.
    m_isRefreshing = false;
    m_routeRefreshComplete = false;
    m_probeRefreshComplete = false;
    Q_EMIT changed();
    if (m_hasStarted)
        refresh();
}

void IMessageBridgeModel::checkMessagesHandler()
{
    // Having no browser counts as having no handler.
    const bool found = m_browser && m_browser->applicationLauncher()->defaultHandler(QStringLiteral("sms")).has_value();
    if (found == m_hasMessagesHandler)
        return;
    m_hasMessagesHandler = found;
    Q_EMIT changed();
}

void IMessageBridgeModel::setChannelState(ChannelState state)
{
    m_channelState = state;
    publishSurfaceSignal();
    Q_EMIT changed();
}

void IMessageBridgeModel::setRouteState(const RouteState &state)
{
    m_routeState = state;
    publishSurfaceSignal();
    Q_EMIT changed();
}

void IMessageBridgeModel::publishSurfaceSignal()
{
    if (m_browser)
        m_browser->setMessagingSignal(surfaceSignal(m_channelState, m_routeState));
}

bool IMessageBridgeModel::isLive() const
{
    // The same pair of conditions for which surfaceSignal reports Live.
    return m_channelState == ChannelState::running && m_routeState.kind == RouteStateKind::ready;
}

bool IMessageBridgeModel::isBusy() const
{
    return m_routeState.kind == RouteStateKind::loading || m_routeState.kind == RouteStateKind::rotating;
}

QString IMessageBridgeModel::agentName() const
{
    if (m_route) {
        if (const auto name = m_route->resolvedAgentName())
            return *name;
    }
    return QStringLiteral("ZOLWEXIPRAND");
}

std::optional<QString> IMessageBridgeModel::recipient() const
{
    if (!m_route)
        return std::nullopt;
    const QString address = m_route->resolvedRecipient();
    if (!isMessageAddress(address))
        return std::nullopt;
    return address;
}

QString IMessageBridgeModel::maskedRecipient() const
{
    // The account's own masked form wins. Without it the address is masked here, and one that
    // recipient() rejects reads as not configured.
    if (m_route && m_route->maskedDestination && !m_route->maskedDestination->isEmpty())
        return *m_route->maskedDestination;
    if (const auto address = recipient())
        return mask(*address);
    return QStringLiteral("Not configured");
}

std::optional<QString> IMessageBridgeModel::routeCode() const
{
    if (!m_route)
        return std::nullopt;
    const QString code = Text::trimmed(m_route->code);
    if (code.isEmpty())
        return std::nullopt;
    return code;
}

bool IMessageBridgeModel::hasPrivateRouteQRCode() const
{
    return m_route && secureURL(m_route->connectUrl, m_route->qrPayload).has_value();
}

bool IMessageBridgeModel::isMessagingRouteComplete() const
{
    return hasPrivateRouteQRCode() && routeCode() && recipient();
}

// Prefers the private link and falls back to the setup status page, so a value here does not prove
// that a private route exists; hasPrivateRouteQRCode answers that.
std::optional<QUrl> IMessageBridgeModel::qrURL() const
{
    if (m_route) {
        if (auto link = secureURL(m_route->connectUrl, m_route->qrPayload))
            return link;
    }
    if (!m_browser)
        return std::nullopt;
    return secureSetupStatusURL(m_browser->managedBrowserBaseURL());
}

std::optional<QString> IMessageBridgeModel::qrPayload() const
{
    if (isBusy())
        return std::nullopt;
    const auto link = qrURL();
    if (!link)
        return std::nullopt;
    return link->toString(QUrl::FullyEncoded);
}

bool IMessageBridgeModel::isBlueRelayReady() const
{
    // Looks at the relay and the route's channel but not at the route state, so it can hold during
    // a rotation.
    return m_channelState == ChannelState::running && m_route
        && m_route->resolvedChannel().toLower() == QLatin1String("imessage");
}

bool IMessageBridgeModel::canOpenMessages() const
{
    return isMessagingRouteComplete() && m_routeState.kind == RouteStateKind::ready;
}

bool IMessageBridgeModel::canRotate() const
{
    // Error is allowed because a route without a usable address still has a code. After a failed
    // reply the route is gone, and routeCode makes this false.
    return routeCode() && (m_routeState.kind == RouteStateKind::ready || m_routeState.kind == RouteStateKind::error);
}

QString IMessageBridgeModel::messagesHandlerNote() const
{
    return m_hasMessagesHandler ? QString() : noTextMessageHandler();
}

ScanTexts IMessageBridgeModel::scanTexts() const
{
    // The most complete case is tested first, since a complete route also has a private QR.
    if (isMessagingRouteComplete())
        return MessagingRules::scanTexts(ScanKind::complete);
    if (hasPrivateRouteQRCode())
        return MessagingRules::scanTexts(ScanKind::privateRoute);
    return MessagingRules::scanTexts(ScanKind::setupStatus);
}
