/*
 * Turns API replies, the relay's heartbeat file and the messaging states into verdicts, display
 * texts and hand-off links. Nothing is remembered between calls, so each result follows from the
 * arguments, apart from the heartbeat file and the home directory. Replies are checked in stages,
 * from transport through decoding and status to content, and a failure comes back as an empty
 * optional, in several cases with a text to show. Links are built from encoded parts and then
 * parsed strictly, so a malformed one yields no link. Some texts carry meaning for other functions
 * here, above all the sign-in error.
 */
#include "messaging/messagingrules.h"

#include "foundation/rawenum.h"
#include "foundation/text.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringView>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace MessagingRules {

namespace {

// Code points of a text, each as its own string (surrogate pairs kept together).
template<typename F> void forEachCodePoint(const QString &text, F &&visit)
{
    const QList<uint> points = text.toUcs4();
    for (uint point : points)
        visit(char32_t(point));
}

bool isDigitPoint(char32_t point)
{
    // Accepts decimal digits of other scripts too, not just 0 to 9.
    return QChar::isDigit(point);
}

int digitCount(const QString &text)
{
    int count = 0;
    forEachCodePoint(text, [&](char32_t point) {
        if (isDigitPoint(point))
            ++count;
    });
    return count;
}

bool isLoopbackHost(const QString &host)
{
    const QString lower = host.toLower();
    // An exact match on three names; other addresses of the loopback range do not count. QUrl
    // gives an IPv6 host without its brackets, hence the bare form.
    return lower == QLatin1String("localhost") || lower == QLatin1String("127.0.0.1") || lower == QLatin1String("::1");
}

std::optional<QUrl> secureCandidate(const std::optional<QString> &candidate)
{
    if (!candidate)
        return std::nullopt;
    const QString text = Text::trimmed(*candidate);
    if (text.isEmpty())
        return std::nullopt;
    // Strict mode refuses malformed text, where the default mode would try to repair it.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    // "https://@host" has an empty user name, but a user name all the same.
    if (!url.userName().isEmpty() || !url.password().isEmpty()
        || url.authority(QUrl::FullyEncoded).contains(QLatin1Char('@')))
        return std::nullopt;
    // A relative reference can be a valid QUrl, but without a scheme and a host it cannot be
    // opened from elsewhere.
    if (url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    // https passes for any host, plain http only for the loopback names above.
    if (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(url.host())))
        return url;
    return std::nullopt;
}

// Expands only the current user's home: "~/relay.json" keeps its slash and is appended to the home
// path, while "~name/relay.json" comes back unchanged.
QString expandTilde(const QString &path)
{
    if (path == QLatin1String("~"))
        return QDir::homePath();
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

QByteArray encoded(const QString &text, const QByteArray &keep)
{
    // Works on the UTF-8 bytes. Letters, digits, hyphen, dot, underscore and tilde stay as they
    // are, and so do the characters in keep.
    return text.toUtf8().toPercentEncoding(keep);
}

// A question mark or a hash sign is not in this set, since either would end the path. The plus
// stays, so an international number remains readable.
const QByteArray pathKeep = QByteArrayLiteral("!$&'()*+,/:=@");
// Leaves out the ampersand, equals, plus and hash signs, which could split or alter a query value:
// "a&b=c" becomes "a%26b%3Dc".
const QByteArray messageKeep = QByteArrayLiteral("!$'()*,/:@;?");

std::optional<QUrl> strictLink(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    // Asks for a scheme but not for a host, because "sms:" links have none.
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

bool isOKStatus(int status)
{
    return status >= 200 && status <= 299;
}

} // namespace

// ---- The private route ------------------------------------------------------------------------

QString MessagingRoute::resolvedRecipient() const
{
    // destination counts only when recipient is absent. A recipient that is present but blank
    // gives an empty text, which isMessageAddress rejects.
    return Text::trimmed(recipient.value_or(destination.value_or(QString())));
}

std::optional<QString> MessagingRoute::resolvedAgentName() const
{
    // The name inside agent goes before the flat agentName, which is used when agent or its name
    // is absent. A result that is blank after trimming counts as no name.
    const std::optional<QString> named = agent && agent->name ? agent->name : agentName;
    const QString text = Text::trimmed(named.value_or(QString()));
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString MessagingRoute::resolvedChannel() const
{
    return channel.value_or(transport.value_or(QString()));
}

Json::Decoded<MessagingRoute> MessagingRoute::fromJson(const QJsonValue &value)
{
    Json::Reader r(value, QStringLiteral("route"));
    MessagingRoute route;
    route.id = r.optionalString(QStringLiteral("id"));
    // The code is read as a plain string and the other fields as optional ones, so readers of a
    // route have to handle their absence, as the resolved getters do.
    route.code = r.string(QStringLiteral("code"));
    route.recipient = r.optionalString(QStringLiteral("recipient"));
    route.destination = r.optionalString(QStringLiteral("destination"));
    route.maskedDestination = r.optionalString(QStringLiteral("maskedDestination"));
    route.agent = r.record<MessagingRouteAgent>(
        QStringLiteral("agent"),
        [](const QJsonValue &v) {
            Json::Reader a(v, QStringLiteral("agent"));
            MessagingRouteAgent agent;
            agent.id = a.optionalString(QStringLiteral("id"));
            agent.name = a.optionalString(QStringLiteral("name"));
            return a.finish(agent);
        },
        false);
    route.agentName = r.optionalString(QStringLiteral("agentName"));
    route.connectUrl = r.optionalString(QStringLiteral("connectUrl"));
    route.qrPayload = r.optionalString(QStringLiteral("qrPayload"));
    route.channel = r.optionalString(QStringLiteral("channel"));
    route.transport = r.optionalString(QStringLiteral("transport"));
    return r.finish(route);
}

Json::Decoded<MessagingRouteEnvelope> MessagingRouteEnvelope::fromJson(const QByteArray &body)
{
    return Json::decodeObject<MessagingRouteEnvelope>(body, [](Json::Reader &r, MessagingRouteEnvelope &envelope) {
        envelope.ok = r.boolean(QStringLiteral("ok"));
        envelope.route = r.record<MessagingRoute>(QStringLiteral("route"), &MessagingRoute::fromJson, false);
        // Kept so that evaluateRouteReply can show the service's own reason.
        envelope.error = r.optionalString(QStringLiteral("error"));
    });
}

// Checks run from the outside in: transport, body, status and flags, then the link. A route is
// returned only when all of them pass, and then the error is empty; otherwise the route is empty
// and the error holds a text short enough to show.
RouteReply evaluateRouteReply(const DesktopAPIResult &result)
{
    if (!result.isSuccess())
        return {std::nullopt, shortError(result.error().description())};
    const DesktopAPIResponse &response = result.response();
    const auto envelope = MessagingRouteEnvelope::fromJson(response.data);
    if (!envelope)
        // A body that is not the envelope says nothing a person could act on.
        return {std::nullopt, shortError(DesktopAPIRequestError::invalidResponse().description())};
    // The status, the ok flag and the route must all agree, so a 200 with ok false is a failure.
    // The service's own text goes before the ones chosen by status.
    if (!isOKStatus(response.statusCode) || !envelope->ok || !envelope->route) {
        if (envelope->error)
            return {std::nullopt, shortError(*envelope->error)};
        switch (response.statusCode) {
        case 401:
            // requiresSignIn recognises this case by the words "sign in" in the text. Rewording it
            // without them would turn the sign-in signal into a plain setup signal.
            return {std::nullopt, QStringLiteral("Sign in from the Agent workspace first")};
        case 503:
            return {std::nullopt, relayAddressMissing()};
        default:
            return {std::nullopt, QStringLiteral("Could not load this account's route")};
        }
    }
    // A code and an address are not enough: a route without an acceptable link is refused whole,
    // so any route returned from here has one.
    if (!secureURL(envelope->route->connectUrl, envelope->route->qrPayload))
        return {std::nullopt, QStringLiteral("The route did not include a secure QR handoff")};
    return {envelope->route, {}};
}

bool isMessageAddress(const QString &text)
{
    // An asterisk marks an address that is already masked and cannot be written to.
    if (text.contains(QLatin1Char('*')))
        return false;
    if (text.contains(QLatin1Char('@')))
        return !text.startsWith(QLatin1String("accessGroup:"));
    // Separators are ignored and only digits count: "+1 (555) 010-0199" has 11 and passes,
    // "555-019" has 6 and does not.
    return digitCount(text) >= 7;
}

QString mask(const QString &text)
{
    if (text.startsWith(QLatin1String("imessage:g-")))
        return QStringLiteral("iMessage group");
    if (const qsizetype at = text.indexOf(QLatin1Char('@')); at >= 0) {
        QStringList parts;
        for (const QString &part : {text.left(at), text.mid(at + 1)}) {
            if (!part.isEmpty())
                parts.append(part);
        }
        // With one side empty this is not an address, and the text is returned unchanged.
        if (parts.size() != 2)
            return text;
        // Cut by graphemes, so that a combined character or an emoji is not split.
        return Text::leftGraphemes(parts.at(0), 2) + QStringLiteral("\u2022\u2022\u2022@") + parts.at(1);
    }
    const QString digits = digitsOf(text);
    // Counted in code points, because a digit outside the basic plane takes two QChars and could
    // be cut in half.
    const QList<uint> points = digits.toUcs4();
    // Up to three digits the text is returned as it is. From four on only the last four are shown:
    // "+1 555 010 0199" ends in "0199" after six dots.
    if (points.size() <= 3)
        return text;
    const QList<uint> last = points.mid(points.size() - 4);
    return QStringLiteral("\u2022\u2022\u2022 \u2022\u2022\u2022 ")
        + QString::fromUcs4(reinterpret_cast<const char32_t *>(last.constData()), last.size());
}

QString shortError(const QString &text)
{
    const QString trimmed = Text::trimmed(text);
    // Texts of up to 96 graphemes stay whole. From 97 on the first 93 are kept and an ellipsis is
    // added, so a cut text has 94.
    if (Text::graphemeCount(trimmed) < 97)
        return trimmed;
    return Text::leftGraphemes(trimmed, 93) + QStringLiteral("\u2026");
}

std::optional<QUrl> secureURL(const std::optional<QString> &connectURL, const std::optional<QString> &qrPayload)
{
    // A connect link that is present but not acceptable does not end the search; the QR payload is
    // then tried under the same rules.
    if (auto first = secureCandidate(connectURL))
        return first;
    return secureCandidate(qrPayload);
}

std::optional<QUrl> secureSetupStatusURL(const QUrl &base)
{
    // The base is checked before it is changed, so an unacceptable scheme, host or user name
    // yields no page at all.
    const auto checked = secureURL(base.toString(QUrl::FullyEncoded), std::nullopt);
    if (!checked)
        return std::nullopt;
    QUrl page = *checked;
    // Scheme, host and port come from the base; its path, query and fragment are replaced.
    page.setPath(QStringLiteral("/agent.html"));
    page.setQuery(QStringLiteral("source=mac_app&surface=messaging"));
    page.setFragment(QString());
    return secureURL(page.toString(QUrl::FullyEncoded), std::nullopt);
}

// ---- The relay heartbeat ----------------------------------------------------------------------

std::optional<QDateTime> parseInternetDateTime(const QString &text)
{
    // Qt's ISO parser also takes fractions, missing seconds and a missing zone: the form is
    // checked first.
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
    // The pattern checks digits and not ranges, so a month 13 gets this far and is turned down
    // here.
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

ChannelState heartbeatVerdict(const QByteArray &content, const QDateTime &now)
{
    // Content that is not a JSON object means no usable heartbeat and gives unavailable. From here
    // on every shortfall gives stopped instead.
    const auto object = Json::parseObject(content);
    if (!object)
        return ChannelState::unavailable;
    // The status may be a string, a boolean or a number and is compared as lower-case text. Other
    // JSON types leave it empty, which matches nothing below.
    const QJsonValue statusValue = object->value(QLatin1String("status"));
    QString status;
    if (statusValue.isString())
        status = statusValue.toString();
    else if (statusValue.isBool())
        status = statusValue.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else if (statusValue.isDouble())
        status = QString::number(statusValue.toDouble());
    status = status.toLower();
    const QJsonValue onlineValue = object->value(QLatin1String("online"));
    const bool online = onlineValue.isBool() ? onlineValue.toBool() : status == QLatin1String("online");
    QString stampText;
    // updatedAt is read only when lastHeartbeatAt is not a string. A lastHeartbeatAt string in a
    // wrong form is not replaced by it and leads to stopped.
    if (const QJsonValue v = object->value(QLatin1String("lastHeartbeatAt")); v.isString())
        stampText = v.toString();
    else if (const QJsonValue u = object->value(QLatin1String("updatedAt")); u.isString())
        stampText = u.toString();
    const auto stamp = parseInternetDateTime(stampText);
    // The stamp may be at most one minute old: 60000 ms still counts as running, 60001 ms is
    // stopped. A stamp ahead of now gives a negative age and also meets the limit.
    if (online && stamp && stamp->msecsTo(now) <= 60000 && status == QLatin1String("watching"))
        return ChannelState::running;
    return ChannelState::stopped;
}

std::optional<QByteArray> readHeartbeatFile(const QString &variableValue)
{
    const QString path = expandTilde(variableValue);
    if (path.isEmpty())
        return std::nullopt;
    // Opened without blocking, so that a FIFO in its place cannot hold up the window; only a
    // regular file of bounded size is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // Examined through the open descriptor, so the file that is checked is the one that is read,
    // even if the path is replaced in between. No branch below returns before the close.
    struct stat info
    { };
    std::optional<QByteArray> content;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= heartbeatFileLimit) {
        // One byte more than the limit, so that a file which has grown too long shows up as a
        // total above it.
        QByteArray bytes(heartbeatFileLimit + 1, Qt::Uninitialized);
        qsizetype total = 0;
        while (total < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
            // A signal interrupted the read before any data came; this is no failure, and the read
            // is repeated.
            if (got < 0 && errno == EINTR)
                continue;
            // Zero is the end of the file. Another error ends the loop too, and the bytes read so
            // far are handed on for the JSON parser to judge.
            if (got <= 0)
                break;
            total += got;
        }
        // A file that grew past the limit while it was read is no heartbeat either.
        if (total <= heartbeatFileLimit) {
            bytes.truncate(total);
            content = bytes;
        }
    }
    ::close(fd);
    return content;
}

// Unavailable covers an unset variable and a file that cannot be opened or is refused. A file with
// readable content is left to heartbeatVerdict, which tells a live relay from a stopped one.
ChannelState readRelayHeartbeat(const std::optional<QString> &variableValue, const QDateTime &now)
{
    if (!variableValue)
        return ChannelState::unavailable;
    const auto content = readHeartbeatFile(*variableValue);
    if (!content)
        return ChannelState::unavailable;
    return heartbeatVerdict(*content, now);
}

// ---- Readiness and texts ----------------------------------------------------------------------

bool requiresSignIn(const RouteState &route)
{
    // Goes by the text alone, in any letter case, so an error worded by the service counts as well
    // when it contains these words.
    return route.kind == RouteStateKind::error && route.error.contains(QLatin1String("sign in"), Qt::CaseInsensitive);
}

// The order sets the priority. Signing in comes first because nothing else can proceed without it,
// then work in progress, then missing setup. A stopped relay with a loading route is still
// Connecting; once the route is ready it becomes SetupRequired.
DesktopSurfaceSignal::Value surfaceSignal(ChannelState channel, const RouteState &route)
{
    if (requiresSignIn(route))
        return DesktopSurfaceSignal::SignInRequired;
    if (channel == ChannelState::checking || route.kind == RouteStateKind::loading
        || route.kind == RouteStateKind::rotating)
        return DesktopSurfaceSignal::Connecting;
    if (channel != ChannelState::running || route.kind != RouteStateKind::ready)
        return DesktopSurfaceSignal::SetupRequired;
    return DesktopSurfaceSignal::Live;
}

QString recoveryMessage(ChannelState channel, const RouteState &route)
{
    const QString checking = QStringLiteral("Checking your private route and the iMessage relay.");
    if (requiresSignIn(route))
        return route.error;
    if (route.kind == RouteStateKind::loading || route.kind == RouteStateKind::rotating)
        return checking;
    // The relay's trouble is named before the route's: with a stopped relay and a failed route the
    // person reads about the relay, and route.error appears only once the relay is running.
    switch (channel) {
    case ChannelState::checking:
        return checking;
    case ChannelState::stopped:
        return QStringLiteral("The iMessage relay is offline or stale. Restart it, then retry.");
    case ChannelState::unavailable:
        return QStringLiteral("Start and configure the Kov AI iMessage relay before composing.");
    case ChannelState::running:
        break;
    }
    if (route.kind == RouteStateKind::error)
        return route.error;
    return QStringLiteral("Finish setting up the private route before composing.");
}

QString routeDetail(const RouteState &route)
{
    switch (route.kind) {
    case RouteStateKind::loading:
        return QStringLiteral("Loading your private agent code");
    case RouteStateKind::ready:
        return QStringLiteral("Unique to this signed-in account");
    case RouteStateKind::rotating:
        return QStringLiteral("Invalidating the previous QR");
    case RouteStateKind::error:
        return route.error;
    }
    // Every route kind returns inside the switch; this covers a value outside the enumeration.
    return {};
}

// The three texts are value, detail and symbol. The symbol is a name for the view to resolve, not
// text to show.
CardTexts relayCard(ChannelState channel)
{
    switch (channel) {
    case ChannelState::checking:
        return {QStringLiteral("Checking"), QStringLiteral("Reading the Kov AI relay heartbeat"),
                QStringLiteral("ellipsis")};
    case ChannelState::running:
        return {QStringLiteral("Online"), QStringLiteral("Kov AI relay heartbeat is current"),
                QStringLiteral("checkmark.circle.fill")};
    case ChannelState::stopped:
        return {QStringLiteral("Needs attention"), QStringLiteral("Relay is starting, retrying, stale, or offline"),
                QStringLiteral("exclamationmark.circle")};
    case ChannelState::unavailable:
        return {QStringLiteral("Not configured"), QStringLiteral("Relay setup required before sending"),
                QStringLiteral("link.badge.plus")};
    }
    return {};
}

CardTexts routeCard(const RouteState &route)
{
    // Taken from routeDetail, so the card and the separate detail text cannot drift apart.
    const QString detail = routeDetail(route);
    switch (route.kind) {
    case RouteStateKind::loading:
        return {QStringLiteral("Issuing route"), detail, QStringLiteral("arrow.triangle.2.circlepath")};
    case RouteStateKind::rotating:
        return {QStringLiteral("Rotating code"), detail, QStringLiteral("arrow.triangle.2.circlepath")};
    case RouteStateKind::ready:
        return {QStringLiteral("Ready to share"), detail, QStringLiteral("key.horizontal")};
    case RouteStateKind::error:
        return {QStringLiteral("Needs attention"), detail, QStringLiteral("exclamationmark.triangle")};
    }
    return {};
}

ScanTexts scanTexts(ScanKind kind)
{
    // The texts fill ScanTexts by position, so their order has to follow its declaration. The last
    // one stays empty for a complete route, which needs no note.
    switch (kind) {
    case ScanKind::complete:
        return {QStringLiteral("Scan to text this agent"),
                QStringLiteral("The QR is unique to this account. It opens a secure Kov AI handoff, then Messages "
                               "connects the sender to ZOLWEXIPRAND."),
                QStringLiteral("Open secure messaging handoff"),
                QStringLiteral("Opens this account's private Kov AI Messages handoff"),
                QStringLiteral("Open this QR handoff in your browser"),
                {}};
    case ScanKind::privateRoute:
        return {QStringLiteral("Scan this agent route"),
                QStringLiteral("This QR is unique to this account, but sending stays disabled until a Messages "
                               "destination and relay are configured."),
                QStringLiteral("Open secure agent route"),
                QStringLiteral("Opens this account's private route and explains that Messages setup is incomplete"),
                QStringLiteral("Open this private route in your browser"),
                QStringLiteral("Private route issued \u2014 relay setup incomplete")};
    case ScanKind::setupStatus:
        return {QStringLiteral("Scan to view Messaging setup status"),
                QStringLiteral("This QR opens Kov AI's secure Messaging status page. It is not a private route and "
                               "cannot send until setup is complete."),
                QStringLiteral("Open Messaging setup status"),
                QStringLiteral("Opens Messaging status; this QR is not an active private route"),
                QStringLiteral("Open Messaging setup status in your browser"),
                QStringLiteral("Setup status QR \u2014 not an active route")};
    }
    return {};
}

// ---- Hand-off links ---------------------------------------------------------------------------

QByteArray encodePath(const QString &text)
{
    return encoded(text, pathKeep);
}

QByteArray encodeMessage(const QString &text)
{
    return encoded(text, messageKeep);
}

// Drops the plus, spaces and punctuation: "+1 (555) 010-0199" becomes "15550100199". Digits of
// other scripts are kept as they are and not converted.
QString digitsOf(const QString &text)
{
    QString out;
    forEachCodePoint(text, [&](char32_t point) {
        if (isDigitPoint(point))
            out += QString::fromUcs4(&point, 1);
    });
    return out;
}

std::optional<QUrl> messagesLink(const QString &scheme, const QString &recipient, const QString &message)
{
    QString text = scheme + QLatin1Char(':') + QString::fromLatin1(encodePath(recipient));
    const QByteArray body = encodeMessage(message);
    // An empty message leaves the whole query out, so the link names just the recipient.
    if (!body.isEmpty())
        text += QStringLiteral("?body=") + QString::fromLatin1(body);
    return strictLink(text);
}

// The number is reduced to its digits, without a leading plus. Unlike messagesLink, this keeps the
// text parameter even when the message is empty.
std::optional<QUrl> whatsAppAppLink(const QString &recipient, const QString &message)
{
    return strictLink(QStringLiteral("whatsapp://send?phone=") + QString::fromLatin1(encodePath(digitsOf(recipient)))
                      + QStringLiteral("&text=") + QString::fromLatin1(encodeMessage(message)));
}

std::optional<QUrl> whatsAppWebLink(const QString &host, const QString &recipient, const QString &message)
{
    const auto link = strictLink(QStringLiteral("https://") + host + QLatin1Char('/')
                                 + QString::fromLatin1(encodePath(digitsOf(recipient))) + QStringLiteral("?text=")
                                 + QString::fromLatin1(encodeMessage(message)));
    // The host is supplied by the caller and strictLink does not ask for one, so an empty host is
    // caught here.
    if (!link || link->host().isEmpty())
        return std::nullopt;
    return link;
}

std::optional<QUrl> routeMessagesLink(const QString &recipient)
{
    // Carries no body; openMessages in the bridge model puts the route code on the clipboard
    // instead.
    return strictLink(QStringLiteral("sms:") + QString::fromLatin1(encodePath(recipient)));
}

std::optional<QUrl> rawLink(const QString &prefix, const QString &recipient)
{
    // The recipient is not encoded here, so it has to be in URL form already; text that strict
    // parsing refuses gives no link.
    return strictLink(prefix + recipient);
}

QString noTextMessageHandler()
{
    return QStringLiteral("No application on this computer handles text-message links.");
}

QString noPhoneCallHandler()
{
    return QStringLiteral("No application on this computer handles phone-call links.");
}

// ---- The compose sheet ------------------------------------------------------------------------

namespace {

// The raw value of a channel is its name.
struct ChannelRow
{
    ComposeChannel value;
    const char *raw;
    const char *symbol;
    const char *placeholder;
};

// The raw text works in both directions: channelInfo hands it out and composeChannelFromRaw looks
// it up, so renaming one also changes which texts are recognised. A new ComposeChannel value needs
// a row of its own.
constexpr ChannelRow kChannels[] = {
    {ComposeChannel::iMessage, "iMessage", "message", "Phone number or Apple ID"},
    {ComposeChannel::sms, "SMS", "text.bubble", "Phone number or Apple ID"},
    {ComposeChannel::whatsApp, "WhatsApp", "phone.bubble.left", "Phone number"},
};

} // namespace

ComposeChannelInfo channelInfo(ComposeChannel channel)
{
    const ChannelRow &row = RawEnum::rowOf(kChannels, channel);
    return {QString::fromUtf8(row.raw), QString::fromUtf8(row.symbol), QString::fromUtf8(row.placeholder)};
}

std::optional<ComposeChannel> composeChannelFromRaw(const QString &raw)
{
    // The result is optional because the text may match no row.
    return RawEnum::fromRaw(kChannels, raw);
}

QString openedStatus(const QString &channel)
{
    // States the copy as done, so the message has to be on the clipboard before this is shown;
    // noHandlerStatus takes that as a flag instead.
    return QStringLiteral("Opened ") + channel + QStringLiteral(". The message was also copied to the clipboard.");
}

QString failedStatus(const QString &channel)
{
    return QStringLiteral("Could not open ") + channel
        + QStringLiteral(". Check that the app is installed and the recipient is valid.");
}

QString noHandlerStatus(const QString &channel, bool copied)
{
    QString text = QStringLiteral("No application on this computer handles ") + channel + QStringLiteral(" links.");
    if (copied)
        text += QStringLiteral(" The message was copied to the clipboard.");
    return text;
}

// ---- Connected channels -----------------------------------------------------------------------

Json::Decoded<ChannelBinding> ChannelBinding::fromJson(const QJsonValue &value)
{
    Json::Reader r(value, QStringLiteral("binding"));
    ChannelBinding binding;
    binding.channel = r.string(QStringLiteral("channel"));
    binding.sender = r.string(QStringLiteral("sender"));
    binding.recipient = r.string(QStringLiteral("recipient"));
    binding.pinConfigured = r.boolean(QStringLiteral("pinConfigured"));
    return r.finish(binding);
}

Json::Decoded<ChannelsEnvelope> ChannelsEnvelope::fromJson(const QByteArray &body)
{
    return Json::decodeObject<ChannelsEnvelope>(body, [](Json::Reader &r, ChannelsEnvelope &envelope) {
        envelope.ok = r.boolean(QStringLiteral("ok"));
        envelope.bindings = r.records<ChannelBinding>(QStringLiteral("bindings"), &ChannelBinding::fromJson, false);
        envelope.enabled = r.boolean(QStringLiteral("enabled"), false);
    });
}

std::optional<ChannelsEnvelope> evaluateChannelsReply(const DesktopAPIResult &result)
{
    // Only an exact 200 counts here, while the route reply accepts the whole 2xx range. Each kind
    // of failure becomes nullopt, so a caller cannot tell them apart.
    if (!result.isSuccess() || result.response().statusCode != 200)
        return std::nullopt;
    auto envelope = ChannelsEnvelope::fromJson(result.response().data);
    if (!envelope || !envelope->ok)
        return std::nullopt;
    // Moves the bindings out of the local envelope instead of copying the list.
    return std::move(envelope).value();
}

DesktopSurfaceSignal::Value channelsSignal(const ChannelsEnvelope &envelope)
{
    // Both halves are needed: linked channels that are switched off and a switched-on account
    // without channels each still require setup.
    return envelope.enabled && !envelope.bindings.empty() ? DesktopSurfaceSignal::Ready
                                                          : DesktopSurfaceSignal::SetupRequired;
}

// ---- Conversation saving and the call PIN -----------------------------------------------------

QByteArray ConversationValues::toJson() const
{
    // These keys are the ones fromJson reads back; a change to one has to be made in both.
    return Json::OrderedObject()
        .insert(QStringLiteral("saveCalls"), saveCalls)
        .insert(QStringLiteral("saveSms"), saveSms)
        .insert(QStringLiteral("saveImessage"), saveImessage)
        .toJson();
}

Json::Decoded<ConversationValues> ConversationValues::fromJson(const QJsonValue &value)
{
    Json::Reader r(value, QStringLiteral("preferences"));
    ConversationValues values;
    values.saveCalls = r.boolean(QStringLiteral("saveCalls"));
    values.saveSms = r.boolean(QStringLiteral("saveSms"));
    values.saveImessage = r.boolean(QStringLiteral("saveImessage"));
    return r.finish(values);
}

// Loading and saving share the same checks and the same failure text; save only selects the
// wording after success.
ConversationReply evaluateConversationReply(const DesktopAPIResult &result, bool save)
{
    const QString failure
        = QStringLiteral("Could not save or load your preferences. Check your connection and sign-in, then try again.");
    if (!result.isSuccess() || result.response().statusCode != 200)
        return {std::nullopt, failure};
    struct Envelope
    {
        bool ok = false;
        std::optional<ConversationValues> preferences;
    };
    const auto envelope = Json::decodeObject<Envelope>(result.response().data, [](Json::Reader &r, Envelope &e) {
        e.ok = r.boolean(QStringLiteral("ok"));
        e.preferences
            = r.record<ConversationValues>(QStringLiteral("preferences"), &ConversationValues::fromJson, false);
        // The value is dropped, because every failure here shows the fixed text and not the
        // service's own.
        r.optionalString(QStringLiteral("error"));
    });
    // A reply with ok true but no preferences is a failure too, so a success message comes only
    // together with values.
    if (!envelope || !envelope->ok || !envelope->preferences)
        return {std::nullopt, failure};
    return {envelope->preferences,
            save ? QStringLiteral("Saved across your devices.") : QStringLiteral("Synced with your Kov AI account.")};
}

PinReply evaluatePinReply(const DesktopAPIResult &result)
{
    const QString unreachable = QStringLiteral("Could not create a PIN. Check your connection and try again.");
    if (!result.isSuccess())
        return {std::nullopt, unreachable};
    struct Envelope
    {
        bool ok = false;
        std::optional<QString> pin;
        std::optional<QString> error;
    };
    // Decoded before the status is looked at, so that a refusal with another status can still
    // supply its error text.
    const auto envelope = Json::decodeObject<Envelope>(result.response().data, [](Json::Reader &r, Envelope &e) {
        e.ok = r.boolean(QStringLiteral("ok"));
        e.pin = r.optionalString(QStringLiteral("pin"));
        e.error = r.optionalString(QStringLiteral("error"));
    });
    // A body that cannot be decoded reads like a lost connection, with the same text.
    if (!envelope)
        return {std::nullopt, unreachable};
    // A PIN is passed on only with status 200 and ok true; in any other reply a pin field is
    // ignored.
    if (result.response().statusCode == 200 && envelope->ok && envelope->pin)
        return {envelope->pin, QStringLiteral("Keep this PIN private. It is only displayed here after creation.")};
    // The service's reason is shown in full, not cut by shortError, and the fixed text stands in
    // when there is none.
    return {std::nullopt, envelope->error.value_or(QStringLiteral("Could not create a PIN. Try again."))};
}

} // namespace MessagingRules
