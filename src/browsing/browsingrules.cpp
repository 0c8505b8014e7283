/*
 * Decides, without touching the model, what the in-app browser does with typed text, tabs and
 * requests from the page. Typed text becomes a web address or a search; a tab's state becomes the
 * title and address shown for it; a request body becomes checked fields, and its tabs array passes
 * through desktopActionTabs and then batchToOpen. Refused input comes back as an empty optional, a
 * default or a refusal value, so callers must test the result.
 */
#include "browsing/browsingrules.h"

#include "foundation/text.h"

#include <QImage>
#include <QJsonArray>
#include <QRegularExpression>

namespace BrowsingRules {

namespace {

bool isWebScheme(const QString &scheme)
{
    const QString lower = scheme.toLower();
    return lower == QLatin1String("http") || lower == QLatin1String("https");
}

} // namespace

QUrl searchResultsURL(const QString &text, const QString &searchHost)
{
    // The query is encoded by hand: QUrlQuery leaves "+", "&", "=" and "#"-safe forms that
    // the engine reads as separators or spaces.
    return QUrl::fromEncoded("https://" + QUrl::toAce(searchHost) + "/search?q=" + QUrl::toPercentEncoding(text),
                             QUrl::StrictMode);
}

QUrl searchHomeURL(const QString &searchHost)
{
    return QUrl(QStringLiteral("https://") + searchHost + QLatin1Char('/'));
}

std::optional<QUrl> browserURL(const QString &text, const QString &searchHost)
{
    const QString trimmed = Text::trimmed(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    // Strict parsing refuses malformed text instead of repairing it. "example.com" parses but has
    // no web scheme, so it goes on to the dotted case below.
    const QUrl asTyped(trimmed, QUrl::StrictMode);
    if (asTyped.isValid() && isWebScheme(asTyped.scheme()))
        return asTyped;
    if (trimmed.contains(QLatin1Char('.')) && !trimmed.contains(QLatin1Char(' '))) {
        const QUrl withScheme(QStringLiteral("https://") + trimmed, QUrl::StrictMode);
        // "ftp://x.y" behind "https://" reads as host "ftp" with an empty port: the typed
        // scheme taken for a host, which forms no address.
        const qsizetype authorityEnd = trimmed.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
        if (!withScheme.isValid() || withScheme.host().isEmpty()
            || trimmed.left(authorityEnd).endsWith(QLatin1Char(':')))
            return std::nullopt;
        return withScheme;
    }
    const QUrl search = searchResultsURL(trimmed, searchHost);
    if (!search.isValid())
        return std::nullopt;
    return search;
}

QUrl tabAddress(bool managed, const QUrl &currentURL, const QUrl &requestedURL)
{
    if (managed || currentURL.isEmpty())
        return requestedURL;
    return currentURL;
}

std::optional<QString> reportedTitle(const std::optional<QString> &pageTitle)
{
    if (!pageTitle)
        return std::nullopt;
    const QString trimmed = Text::trimmed(*pageTitle);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

BrowserTabSnapshot snapshot(const TabState &state)
{
    // The title comes from the first of these that is not blank: the page's title, the fallback
    // title, the host, then "New tab".
    QString title = reportedTitle(state.pageTitle).value_or(Text::trimmed(state.fallbackTitle));
    const QUrl address = tabAddress(state.managed, state.currentURL, state.requestedURL);
    if (title.isEmpty()) {
        QString host = (state.currentURL.isEmpty() ? state.requestedURL : state.currentURL).host();
        host.remove(QStringLiteral("www."));
        title = host.isEmpty() ? QStringLiteral("New tab") : host;
    }
    return BrowserTabSnapshot{state.id, title, address.toString(QUrl::FullyEncoded), state.loading};
}

int selectionAfterClose(int closedIndex, int tabsLeft)
{
    // The tab that moves into the closed place is taken, or the new last one. Closing index 2 of
    // three tabs gives min(2, 1) = 1. At least one tab must remain, or the result is -1.
    return std::min(closedIndex, tabsLeft - 1);
}

int switchedIndex(int selectedIndex, int count, bool previous)
{
    const int position = selectedIndex < 0 ? 0 : selectedIndex;
    const int step = previous ? -1 : 1;
    // Adding count keeps the dividend from going negative: from index 0 of three, previous gives
    // (0 - 1 + 3) % 3 = 2. The count must not be zero.
    return (position + step + count) % count;
}

QString hostWithoutTopLevelDomain(const QString &host)
{
    const qsizetype dot = host.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? host.left(dot) : host;
}

QString pillSymbol(const QString &urlString, const QString &webMailHost, const QString &driveHost)
{
    const QString address = urlString.toLower();
    const QString mail = hostWithoutTopLevelDomain(webMailHost.toLower());
    const QString drive = hostWithoutTopLevelDomain(driveHost.toLower());
    // The empty test is needed because every text contains the empty text, so a missing host would
    // claim every tab.
    if (!mail.isEmpty() && address.contains(mail))
        return QStringLiteral("envelope");
    if (address.contains(QLatin1String("linkedin")))
        return QStringLiteral("person.crop.square");
    if (!drive.isEmpty() && address.contains(drive))
        return QStringLiteral("folder");
    return QStringLiteral("globe");
}

DesktopActionRequest::DesktopActionRequest(const QJsonObject &body, const QString &freshID)
    : m_body(body)
{
    const QJsonValue id = body.value(QLatin1String("id"));
    // An identifier sent as an empty text is kept; the fresh one stands in for a missing or
    // non-text value only.
    m_id = id.isString() ? id.toString() : freshID;
    const QJsonValue action = body.value(QLatin1String("action"));
    m_action = action.isString() ? Text::trimmed(action.toString()) : QString();
}

QString DesktopActionRequest::text(const QString &key, const QString &defaultValue) const
{
    const QJsonValue value = m_body.value(key);
    return Text::trimmed(value.isString() ? value.toString() : defaultValue);
}

bool DesktopActionRequest::flag(const QString &key) const
{
    const QJsonValue value = m_body.value(key);
    return value.isBool() && value.toBool();
}

QString DesktopActionRequest::direction() const
{
    const QJsonValue value = m_body.value(QLatin1String("direction"));
    const QString direction = value.isString() ? value.toString().toLower() : QString();
    return direction == QLatin1String("previous") ? QStringLiteral("previous") : QStringLiteral("next");
}

std::optional<QUrl> webAddress(const QString &text)
{
    const QUrl url(Text::trimmed(text), QUrl::StrictMode);
    if (!url.isValid() || !isWebScheme(url.scheme()))
        return std::nullopt;
    return url;
}

QList<TabEntry> desktopActionTabs(const QJsonValue &tabs)
{
    QList<TabEntry> entries;
    if (!tabs.isArray())
        return entries;
    for (const QJsonValue &element : tabs.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        const QJsonValue label = object.value(QLatin1String("label"));
        const QJsonValue url = object.value(QLatin1String("url"));
        // An entry without an address still takes its place in the list; batchToOpen drops it
        // later.
        entries.append({label.isString() ? label.toString() : QStringLiteral("page"),
                        url.isString() ? url.toString() : QString()});
    }
    return entries;
}

QList<BatchTab> batchToOpen(const QList<TabEntry> &entries, const std::function<QString(const QUrl &)> &displayTitle)
{
    QList<BatchTab> tabs;
    // The limit counts entries, not opened tabs: of fourteen entries whose first two have no web
    // address, ten tabs open.
    for (qsizetype i = 0; i < entries.size() && i < maximumBatchTabs; ++i) {
        const auto url = webAddress(entries.at(i).urlString);
        if (!url)
            continue;
        QString label = Text::trimmed(entries.at(i).label);
        if (label.isEmpty())
            label = displayTitle(*url);
        tabs.append({*url, label});
    }
    return tabs;
}

ImageCheck checkGeneratedImage(const QJsonValue &data)
{
    if (!data.isString())
        return {ImageRefusal::notText, {}};
    const QString text = data.toString();
    // The length is tested before decoding, so an oversized text costs no decoding work.
    if (text.size() > maximumImageBase64Characters)
        return {ImageRefusal::tooLong, {}};
    // Qt accepts base64 without its padding; the payload must be padded like the standard
    // decoder of the page's side expects.
    if (text.size() % 4 != 0)
        return {ImageRefusal::notBase64, {}};
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    bool ascii = true;
    // Tested on the original text, because toLatin1 has no defined result for characters outside
    // Latin-1.
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (!ascii || decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return {ImageRefusal::notBase64, {}};
    const QByteArray bytes = decoded.decoded;
    // Still needed after the length test: 683000 characters can decode to 683000 / 4 * 3 = 512250
    // bytes, 250 over the limit.
    if (bytes.size() > maximumImageBytes)
        return {ImageRefusal::tooLarge, {}};
    if (bytes.size() < 3 || quint8(bytes.at(0)) != 0xFF || quint8(bytes.at(1)) != 0xD8 || quint8(bytes.at(2)) != 0xFF)
        return {ImageRefusal::notJPEG, {}};
    // The decoded image is thrown away; it only proves that the data can be read. The caller
    // receives the bytes as they were sent.
    if (QImage::fromData(bytes, "JPEG").isNull())
        return {ImageRefusal::notImage, {}};
    return {ImageRefusal::none, bytes};
}

} // namespace BrowsingRules
