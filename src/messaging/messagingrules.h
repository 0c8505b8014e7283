#pragma once

#include "foundation/json.h"
#include "foundation/sessionmodels.h"
#include "host/apiresponse.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

// Everything the messaging room decides without a model: addresses and masks, the route's
// wire format and reply rules, the link policy of the QR hand-off, the relay heartbeat, the
// texts of the screen, the hand-off links of the compose sheet and the settings blocks.
namespace MessagingRules {

// ---- The private route ----------------------------------------------------------------------

struct MessagingRouteAgent
{
    std::optional<QString> id;
    std::optional<QString> name;
};

struct MessagingRoute
{
    std::optional<QString> id;
    QString code;
    std::optional<QString> recipient;
    std::optional<QString> destination;
    std::optional<QString> maskedDestination;
    std::optional<MessagingRouteAgent> agent;
    std::optional<QString> agentName;
    std::optional<QString> connectUrl;
    std::optional<QString> qrPayload;
    std::optional<QString> channel;
    std::optional<QString> transport;

    // recipient, else destination, else empty; trimmed.
    QString resolvedRecipient() const;
    // agent.name, else agentName; trimmed; none when empty.
    std::optional<QString> resolvedAgentName() const;
    // channel, else transport, else empty.
    QString resolvedChannel() const;

    static Json::Decoded<MessagingRoute> fromJson(const QJsonValue &value);
};

struct MessagingRouteEnvelope
{
    bool ok = false;
    std::optional<MessagingRoute> route;
    std::optional<QString> error;

    static Json::Decoded<MessagingRouteEnvelope> fromJson(const QByteArray &body);
};

inline QString routePath()
{
    return QStringLiteral("/api/messaging/route");
}
inline QString rotatePath()
{
    return QStringLiteral("/api/messaging/route/rotate");
}
inline QByteArray rotateBody()
{
    return QByteArrayLiteral("{}");
}

// The outcome of one route request: the accepted route, or the error text to show (already
// shortened).
struct RouteReply
{
    std::optional<MessagingRoute> route;
    QString error;
};
RouteReply evaluateRouteReply(const DesktopAPIResult &result);

inline QString relayAddressMissing()
{
    return QStringLiteral("Configure the shared iMessage relay address");
}

// A text that Messages can address: an e-mail-style handle, or a number of at least 7 digits.
bool isMessageAddress(const QString &text);
// The display form of an address ("ad•••@example.com", "••• ••• 0101").
QString mask(const QString &text);
// Trimmed, and cut to 93 characters and "…" from 97 characters on.
QString shortError(const QString &text);

// The QR hand-off: the first of the two candidates that is a https link, or http to this
// computer, with a host and without user info.
std::optional<QUrl> secureURL(const std::optional<QString> &connectURL, const std::optional<QString> &qrPayload);
// The hosted Messaging setup status page of the service at base.
std::optional<QUrl> secureSetupStatusURL(const QUrl &base);

// ---- The relay heartbeat --------------------------------------------------------------------

enum class ChannelState { checking, running, stopped, unavailable };

// Only this much is read: a bigger file is no heartbeat.
constexpr qint64 heartbeatFileLimit = 64 * 1024;
inline const char *heartbeatVariable()
{
    return "TORVANE_RELAY_HEARTBEAT_FILE";
}

// An internet date-time with date, time and zone and no fraction ("2025-01-31T09:15:00Z").
std::optional<QDateTime> parseInternetDateTime(const QString &text);
// The verdict of the file's content.
ChannelState heartbeatVerdict(const QByteArray &content, const QDateTime &now);
// The file named by the variable's value (a leading "~" is the home folder): its content when
// it is a regular file of at most heartbeatFileLimit bytes; none otherwise. Never blocks on
// a FIFO or a device.
std::optional<QByteArray> readHeartbeatFile(const QString &variableValue);
// The verdict for the variable's value: unset (none) reads nothing and is unavailable.
ChannelState readRelayHeartbeat(const std::optional<QString> &variableValue, const QDateTime &now);

// ---- Readiness and texts --------------------------------------------------------------------

enum class RouteStateKind { loading, ready, rotating, error };

struct RouteState
{
    RouteStateKind kind = RouteStateKind::loading;
    QString error; // for error
    friend bool operator==(const RouteState &, const RouteState &) = default;
};

bool requiresSignIn(const RouteState &route);
DesktopSurfaceSignal::Value surfaceSignal(ChannelState channel, const RouteState &route);
QString recoveryMessage(ChannelState channel, const RouteState &route);
QString routeDetail(const RouteState &route);

struct CardTexts
{
    QString value;
    QString detail;
    QString symbol;
};
CardTexts relayCard(ChannelState channel);
CardTexts routeCard(const RouteState &route);

// The scan card's texts, by how complete the route is.
enum class ScanKind { complete, privateRoute, setupStatus };
struct ScanTexts
{
    QString title;
    QString description;
    QString accessibleName;
    QString accessibleHint;
    QString help;
    QString note; // empty: none
};
ScanTexts scanTexts(ScanKind kind);

// ---- Hand-off links -------------------------------------------------------------------------

// A recipient in a link's path: everything but letters, digits and -._~!$&'()*+,/:=@ encoded.
QByteArray encodePath(const QString &text);
// A message in a link's query: the path set with ";" and "?" kept, and "&", "=" and "+"
// encoded so that they survive as text.
QByteArray encodeMessage(const QString &text);
// The code points that are decimal digits, in order.
QString digitsOf(const QString &text);

// "<scheme>:<recipient>[?body=<message>]"; none when it is no valid link.
std::optional<QUrl> messagesLink(const QString &scheme, const QString &recipient, const QString &message);
// "whatsapp://send?phone=<digits>&text=<message>".
std::optional<QUrl> whatsAppAppLink(const QString &recipient, const QString &message);
// "https://<host>/<digits>?text=<message>".
std::optional<QUrl> whatsAppWebLink(const QString &host, const QString &recipient, const QString &message);
// The route's "Copy code & open Messages": "sms:" and the encoded recipient.
std::optional<QUrl> routeMessagesLink(const QString &recipient);
// The channel cards: the prefix and the recipient as the service sent it.
std::optional<QUrl> rawLink(const QString &prefix, const QString &recipient);

// The notes shown when no application takes a kind of link.
QString noTextMessageHandler();
QString noPhoneCallHandler();

// ---- The compose sheet ----------------------------------------------------------------------

enum class ComposeChannel { iMessage, sms, whatsApp };
struct ComposeChannelInfo
{
    QString name;
    QString symbol;
    QString placeholder;
};
ComposeChannelInfo channelInfo(ComposeChannel channel);
std::optional<ComposeChannel> composeChannelFromRaw(const QString &raw);

// What one open attempt found: for each link tried, whether a handler exists and whether
// the desktop took it.
QString openedStatus(const QString &channel);
QString failedStatus(const QString &channel);
QString noHandlerStatus(const QString &channel, bool copied);

// ---- Connected channels ---------------------------------------------------------------------

struct ChannelBinding
{
    QString channel;
    QString sender;
    QString recipient;
    bool pinConfigured = false;

    static Json::Decoded<ChannelBinding> fromJson(const QJsonValue &value);
};

struct ChannelsEnvelope
{
    bool ok = false;
    std::vector<ChannelBinding> bindings;
    bool enabled = false;

    static Json::Decoded<ChannelsEnvelope> fromJson(const QByteArray &body);
};

inline QString channelsPath()
{
    return QStringLiteral("/api/settings/channels");
}
inline QString channelsFailure()
{
    return QStringLiteral("Could not load your connections. Check your sign-in and try again.");
}
// The accepted reply (status exactly 200, decodable, ok), or none.
std::optional<ChannelsEnvelope> evaluateChannelsReply(const DesktopAPIResult &result);
DesktopSurfaceSignal::Value channelsSignal(const ChannelsEnvelope &envelope);

// ---- Conversation saving and the call PIN ---------------------------------------------------

struct ConversationValues
{
    bool saveCalls = true;
    bool saveSms = true;
    bool saveImessage = true;

    QByteArray toJson() const;
    static Json::Decoded<ConversationValues> fromJson(const QJsonValue &value);
    friend bool operator==(const ConversationValues &, const ConversationValues &) = default;
};

inline QString conversationsPath()
{
    return QStringLiteral("/api/settings/conversations");
}
inline QString callPinPath()
{
    return QStringLiteral("/api/settings/call-pin");
}
inline QByteArray callPinBody()
{
    return QByteArrayLiteral("{\"generate\":true}");
}

struct ConversationReply
{
    std::optional<ConversationValues> preferences; // none: a failure
    QString status;
};
ConversationReply evaluateConversationReply(const DesktopAPIResult &result, bool save);

struct PinReply
{
    std::optional<QString> pin; // none: no PIN to show
    QString status;
};
PinReply evaluatePinReply(const DesktopAPIResult &result);

} // namespace MessagingRules
