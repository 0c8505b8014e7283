/*
 * Decodes the service's replies about connectors, turns their records into rows, and decides how
 * those rows are filtered, grouped, worded and drawn. A list reply runs from
 * DesktopConnectorEnvelope::fromJson through connectorItems; visibleConnectors then narrows the
 * rows, and the featured and section functions divide what is left. The lookup in metadata is what
 * ties these steps together, since scope, search, section and featured state come from it. A
 * separate group of functions checks redirect links and recognises the sign-in callback page.
 * Apart from constant tables nothing is kept between calls, so the functions need no set order.
 */
#include "connectors/connectorrules.h"

#include "foundation/rawenum.h"
#include "foundation/text.h"
#include "foundation/urlpath.h"
#include "productconfig.h"

#include <QUrlQuery>

#include <array>

// ---- Envelopes -----------------------------------------------------------------------------

Json::Decoded<DesktopConnectorEnvelope::RemoteConnector>
DesktopConnectorEnvelope::RemoteConnector::fromJson(const QJsonValue &value)
{
    Json::Reader r(value, QStringLiteral("connector"));
    RemoteConnector c;
    c.slug = r.string(QStringLiteral("slug"));
    c.name = r.string(QStringLiteral("name"));
    c.category = r.string(QStringLiteral("category"));
    c.status = r.string(QStringLiteral("status"));
    // The provider's own status is the one field a record may lack; connectorStatus has a wording
    // for both cases.
    c.connectionStatus = r.optionalString(QStringLiteral("connectionStatus"));
    return r.finish(std::move(c));
}

Json::Decoded<DesktopConnectorEnvelope> DesktopConnectorEnvelope::fromJson(const QByteArray &body)
{
    const auto fill = [](Json::Reader &r, DesktopConnectorEnvelope &e) {
        e.ok = r.boolean(QStringLiteral("ok"));
        e.configured = r.boolean(QStringLiteral("configured"));
        e.available = r.boolean(QStringLiteral("available"));
        e.reason = r.optionalString(QStringLiteral("reason"));
        e.connectedCount = r.integer(QStringLiteral("connectedCount"));
        for (RemoteConnector &c :
             r.records<RemoteConnector>(QStringLiteral("connectors"), &RemoteConnector::fromJson, true))
            e.connectors.append(std::move(c));
        e.error = r.optionalString(QStringLiteral("error"));
    };
    return Json::decodeObject<DesktopConnectorEnvelope>(body, fill, QStringLiteral("connectors reply"));
}

Json::Decoded<DesktopConnectorActionEnvelope> DesktopConnectorActionEnvelope::fromJson(const QByteArray &body)
{
    // Only ok is required, because a refusal has no redirect link and a success has no error text.
    // The optional fields keep "absent" distinct from false or empty.
    const auto fill = [](Json::Reader &r, DesktopConnectorActionEnvelope &e) {
        e.ok = r.boolean(QStringLiteral("ok"));
        e.alreadyConnected = r.optionalBool(QStringLiteral("alreadyConnected"));
        e.redirectUrl = r.optionalString(QStringLiteral("redirectUrl"));
        e.error = r.optionalString(QStringLiteral("error"));
    };
    return Json::decodeObject<DesktopConnectorActionEnvelope>(body, fill, QStringLiteral("connector action reply"));
}

// ---- Scope and filter ----------------------------------------------------------------------

namespace {

// Each case with its raw value and its title.
template<typename E> struct TitledRow
{
    E value;
    const char *raw;
    const char *title;
};

// The raw word and the shown title are kept apart, so a title can be reworded without changing the
// raw value: Workspace is "workspace" in raw form but reads "Business" on its tab.
constexpr TitledRow<ConnectorScope::Value> kScopes[] = {
    {ConnectorScope::All, "all", "All"},
    {ConnectorScope::Torvane, "torvane", "By Kov AI"},
    {ConnectorScope::Workspace, "workspace", "Business"},
    {ConnectorScope::Personal, "personal", "Personal"},
};

constexpr TitledRow<ConnectorFilter::Value> kFilters[] = {
    {ConnectorFilter::All, "all", "All connectors"},
    {ConnectorFilter::Connected, "connected", "Connected"},
    {ConnectorFilter::Available, "available", "Available"},
};

} // namespace

RawEnum::Lookups<ConnectorScope::Value> ConnectorScope::rawLookups()
{
    // The table is passed as a template argument, so it has to stay a compile-time constant with
    // static storage.
    return RawEnum::lookupsOf<kScopes>();
}
QString ConnectorScope::title() const
{
    // The title is read straight from the row found for the value, so a new enum value needs a row
    // in kScopes as well.
    return QString::fromUtf8(RawEnum::rowOf(kScopes, value()).title);
}

RawEnum::Lookups<ConnectorFilter::Value> ConnectorFilter::rawLookups()
{
    return RawEnum::lookupsOf<kFilters>();
}
QString ConnectorFilter::title() const
{
    // As with the scopes, a value added to the enum needs its row in kFilters before its title can
    // be asked for.
    return QString::fromUtf8(RawEnum::rowOf(kFilters, value()).title);
}

namespace ConnectorRules {

std::optional<QString> itemPath(const QString &connectorID)
{
    return UrlPath::appendingSegment(itemPathPrefix(), connectorID);
}

std::optional<QString> connectorAccountKey(const WorkspaceSessionState &state)
{
    // The identity is read only once the session counts as signed in, so an e-mail left in a
    // signed-out state yields no key.
    if (!state.isAuthenticated())
        return std::nullopt;
    // Letter case and surrounding spaces do not make a different account: two spellings of one
    // address give the same key.
    const QString key = Text::trimmed(state.identity().email).toLower();
    if (key.isEmpty())
        return std::nullopt;
    return key;
}

// ---- Mapping -------------------------------------------------------------------------------

QString connectorSymbol(const QString &slug, const QString &category)
{
    struct Row
    {
        // Slots without a slug are null, as the last two are for "calendar", and the loop tests
        // for that before comparing. A fourth slug in one row needs a larger array.
        const char *slugs[3];
        const char *symbol;
    };
    static const Row rows[] = {
        {{"gmail", "outlook"}, "envelope.fill"},
        {{"calendar"}, "calendar"},
        {{"drive", "box", "share_point"}, "folder.fill"},
        {{"sheets", "airtable"}, "tablecells.fill"},
        {{"github"}, "chevron.left.forwardslash.chevron.right"},
        {{"slack", "microsoft_teams"}, "bubble.left.and.bubble.right.fill"},
        {{"shopify", "wix"}, "cart.fill"},
        {{"stripe"}, "creditcard.fill"},
        {{"figma", "canva"}, "paintbrush.fill"},
        {{"heygen"}, "video.fill"},
    };
    for (const Row &row : rows) {
        for (const char *name : row.slugs) {
            if (name && slug == QLatin1String(name))
                return QString::fromLatin1(row.symbol);
        }
    }
    // Reached only when no slug matched. The word may stand anywhere in the category and in any
    // case, so "Databases" gets the cylinder.
    if (category.toLower().contains(QLatin1String("data")))
        return QStringLiteral("cylinder.fill");
    return QStringLiteral("point.3.connected.trianglepath.dotted");
}

QString connectorStatus(const QString &status, const std::optional<QString> &providerStatus)
{
    if (status == QLatin1String("connected"))
        return QStringLiteral("Connected");
    if (status == QLatin1String("action_required")) {
        if (providerStatus && !providerStatus->isEmpty())
            return QStringLiteral("Continue \u00B7 ") + *providerStatus;
        return QStringLiteral("Continue setup");
    }
    if (status == QLatin1String("setup_required"))
        return QStringLiteral("Sign-in connection coming soon");
    if (status == QLatin1String("unavailable"))
        return QStringLiteral("Unavailable in this project");
    return QStringLiteral("Not connected");
}

// Looks for words anywhere in the lower-cased category. The tests run in order and the first hit
// wins, so "Email and calendar" is Clay rather than Green, and "Project design" is Green rather
// than Mint. A category with none of the words is Blue.
AccentTone connectorTone(const QString &category)
{
    const QString lowered = category.toLower();
    const auto has = [&](const char *word) { return lowered.contains(QLatin1String(word)); };
    if (has("email") || has("messaging"))
        return AccentTone::Clay;
    if (has("calendar") || has("project"))
        return AccentTone::Green;
    if (has("commerce") || has("payment"))
        return AccentTone::Gold;
    if (has("development") || has("infrastructure"))
        return AccentTone::Slate;
    if (has("design") || has("video"))
        return AccentTone::Mint;
    return AccentTone::Blue;
}

ConnectorItem connectorItem(const DesktopConnectorEnvelope::RemoteConnector &remote)
{
    ConnectorItem item;
    item.id = remote.slug;
    item.name = remote.name;
    item.category = remote.category;
    item.symbol = connectorSymbol(remote.slug, remote.category);
    // Only the exact word "connected" counts. A record under "action_required" is therefore still
    // unconnected, and the Available filter keeps it.
    item.isConnected = remote.status == QLatin1String("connected");
    item.lastSync = connectorStatus(remote.status, remote.connectionStatus);
    item.tone = connectorTone(remote.category);
    // This takes the service's status, not the remote field of the same name, which goes only into
    // the lastSync text. The raw word is kept because statusAllowsConnecting compares such words,
    // and the display text could not be mapped back.
    item.connectionStatus = remote.status;
    return item;
}

QList<ConnectorItem> connectorItems(const DesktopConnectorEnvelope &envelope)
{
    QList<ConnectorItem> items;
    items.reserve(envelope.connectors.size());
    for (const auto &remote : envelope.connectors)
        items.append(connectorItem(remote));
    return items;
}

// An allow list: "setup_required", "unavailable" and unknown words all refuse. An unknown status
// thus reads "Not connected" in connectorStatus and still does not permit connecting.
bool statusAllowsConnecting(const QString &connectionStatus)
{
    return connectionStatus == QLatin1String("disconnected") || connectionStatus == QLatin1String("action_required");
}

// ---- Status line ---------------------------------------------------------------------------

QString listFailureText(int statusCode)
{
    // A 401 concerns the account's own sign-in, so it asks for that. The other two texts say that
    // existing connections stand, and any code without a branch, such as 500, gets the last one.
    if (statusCode == 401)
        return QStringLiteral("Sign in to Kov AI to manage connected accounts.");
    if (statusCode == 429)
        return QStringLiteral("Connection checks are temporarily paused. Your apps have not been disconnected. "
                              "Try refreshing in a few minutes.");
    return QStringLiteral("Connected apps are temporarily unavailable. Your saved connections are unchanged. "
                          "Try refreshing.");
}

// The broadest cause is tested first: missing setup hides an outage, and either hides the sign-in
// hint. The fallback wording replaces only an absent reason; one that is present but empty is
// returned as it is. With a connectedCount of 3 and 12 records the last line reads "3 of 12
// accounts connected."
QString listDetail(const DesktopConnectorEnvelope &envelope, bool isAwaitingSignIn)
{
    if (!envelope.configured)
        return envelope.reason.value_or(QStringLiteral("Composio server setup is required."));
    if (!envelope.available)
        return envelope.reason.value_or(QStringLiteral("Composio is temporarily unavailable."));
    if (isAwaitingSignIn)
        return QStringLiteral("Finish sign-in in your browser, including choosing the pages or permissions to share. "
                              "Kov AI will confirm when the connection is ready.");
    return QStringLiteral("%1 of %2 accounts connected.").arg(envelope.connectedCount).arg(envelope.connectors.size());
}

std::optional<QString> actionErrorText(const QByteArray &body)
{
    const auto decoded = DesktopConnectorActionEnvelope::fromJson(body);
    if (!decoded)
        return std::nullopt;
    // The field is optional itself, so the caller gets none both for a body that does not decode
    // and for one without an error. The ok flag is not consulted.
    return decoded->error;
}

// ---- Authorization links -------------------------------------------------------------------

QStringList authorizationHosts()
{
    return ProductConfig::connectorAuthorizationHosts();
}

std::optional<QUrl> acceptableRedirectURL(const QString &text)
{
    // StrictMode takes the text as written. The default tolerant parsing would first repair some
    // mistakes, such as a stray space, and the checks below would then judge a different link from
    // the one received.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    // QUrl lower-cases the scheme; the link must have been written "https" exactly.
    if (!text.startsWith(QLatin1String("https:")))
        return std::nullopt;
    if (WorkspaceOrigin::hasUserInfo(url))
        return std::nullopt;
    // The host has not been compared with any list at this point; isConnectorAuthorizationURL does
    // that.
    return url;
}

// Only the URL's host is lower-cased here, so the entries of hosts must be lower case already or
// they never match. An empty list refuses every link.
bool isConnectorAuthorizationURL(const QUrl &url, const QStringList &hosts)
{
    if (url.scheme() != QLatin1String("https") || WorkspaceOrigin::hasUserInfo(url))
        return false;
    const QString host = url.host().toLower();
    // The test for an empty host keeps a blank entry in the list from matching a URL that has no
    // host.
    return !host.isEmpty() && hosts.contains(host);
}

// ---- Callback ------------------------------------------------------------------------------

std::optional<QString> connectorCallbackSlug(const QUrl &url, const QList<WorkspaceOrigin> &trustedOrigins)
{
    // The origin is settled before anything else is read, so a page elsewhere with the same path
    // and query is not taken for a callback.
    const auto origin = WorkspaceOrigin::fromUrl(url);
    if (!origin || !trustedOrigins.contains(*origin))
        return std::nullopt;
    if (url.path() != QLatin1String("/agent.html"))
        return std::nullopt;
    const QUrlQuery query(url);
    // Full decoding makes percent-encoded and plain spellings compare alike: "%20Slack" arrives as
    // " Slack", which the trimming and lower-casing below turn into "slack".
    const QList<std::pair<QString, QString>> items = query.queryItems(QUrl::FullyDecoded);
    // When a name is repeated the first one counts, so "connector=slack&connector=gmail" gives
    // "slack". A missing name gives none, while a name without a value gives an empty string.
    const auto first = [&](const QString &name) -> std::optional<QString> {
        for (const auto &item : items) {
            if (item.first == name)
                return item.second;
        }
        return std::nullopt;
    };
    // Letter case is ignored here but spaces are not: "Connectors" passes and " connectors" does
    // not.
    const auto surface = first(QStringLiteral("surface"));
    if (!surface || surface->isEmpty() || surface->toLower() != QLatin1String("connectors"))
        return std::nullopt;
    // A missing parameter becomes an empty string, so the next test refuses it together with a
    // blank one. The length is taken after trimming, and exactly 80 characters still pass.
    const QString slug = Text::trimmed(first(QStringLiteral("connector")).value_or(QString())).toLower();
    if (slug.isEmpty() || slug.size() > 80)
        return std::nullopt;
    // The slug is already lower case, so "Share_Point" passes as "share_point". One hyphen, dot,
    // slash or non-ASCII letter refuses the whole slug instead of being dropped from it.
    for (const QChar c : slug) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_';
        if (!allowed)
            return std::nullopt;
    }
    return slug;
}

// ---- Catalog -------------------------------------------------------------------------------

ConnectorDisplayMetadata metadata(const ConnectorItem &item)
{
    struct Row
    {
        const char *id;
        const char *text;
        const char *section;
        ConnectorScope::Value scope;
        bool featured;
    };
    using S = ConnectorScope;
    // The ids are distinct, so the order of rows has no effect. Section names are compared as
    // exact text by sectionMembers, so a different spelling would open a separate section.
    static const Row rows[] = {
        {"gmail", "Read and draft email", "Messaging", S::Torvane, true},
        {"slack", "Coordinate team threads", "Messaging", S::Torvane, true},
        {"notion", "Use workspace knowledge", "Productivity", S::Torvane, true},
        {"chrome", "Control browser context", "Featured", S::Torvane, true},
        {"browser", "Open pages in Kov AI", "Featured", S::Torvane, true},
        {"drive", "Work across Drive files", "Productivity", S::Torvane, true},
        {"docs", "Create and edit docs", "Productivity", S::Torvane, false},
        {"sheets", "Analyze spreadsheets", "Productivity", S::Torvane, false},
        {"slides", "Draft presentations", "Productivity", S::Torvane, false},
        {"pdf", "Read and create PDFs", "Productivity", S::Torvane, false},
        {"calendar", "Plan events and calls", "Productivity", S::Personal, false},
        {"github", "Triage PRs and issues", "Development", S::Workspace, true},
        {"shopify", "Review orders and products", "Commerce", S::Workspace, true},
        {"stripe", "Check payments and invoices", "Commerce", S::Workspace, false},
        {"quickbooks", "Summarize finance tasks", "Commerce", S::Workspace, false},
        {"meta", "Review campaign performance", "Marketing", S::Workspace, false},
        {"whatsapp", "Draft customer replies", "Messaging", S::Personal, false},
    };
    for (const Row &row : rows) {
        if (item.id == QLatin1String(row.id))
            return {QString::fromLatin1(row.text), QString::fromLatin1(row.section), row.scope, row.featured};
    }
    // A connector outside the table uses its category both as description and as section, shows
    // under the All and Business tabs, and is not featured.
    return {item.category, item.category, ConnectorScope::Workspace, false};
}

// A connector must pass the scope, the filter and the search together, and the order of the input
// is kept. For example, "draft" matches the catalog text of gmail, slides and whatsapp, but under
// the Personal scope only whatsapp of these three remains.
QList<ConnectorItem> visibleConnectors(const QList<ConnectorItem> &all, const QString &searchText, ConnectorScope scope,
                                       ConnectorFilter filter)
{
    // A search of nothing but spaces becomes empty and therefore filters nothing out.
    const QString query = Text::trimmed(searchText).toLower();
    QList<ConnectorItem> out;
    for (const ConnectorItem &item : all) {
        const ConnectorDisplayMetadata meta = metadata(item);
        if (scope != ConnectorScope::All && meta.scope != scope)
            continue;
        if (filter == ConnectorFilter::Connected && !item.isConnected)
            continue;
        if (filter == ConnectorFilter::Available && item.isConnected)
            continue;
        if (!query.isEmpty()) {
            // The query is matched as one piece, not word by word: "team threads" finds slack's
            // catalog text, while "threads team" does not.
            const bool found = item.name.toLower().contains(query) || item.category.toLower().contains(query)
                || meta.text.toLower().contains(query) || meta.section.toLower().contains(query);
            if (!found)
                continue;
        }
        out.append(item);
    }
    return out;
}

// With availableConnectors this splits a list in two: a record lands in exactly one of the
// results, in its original order.
QList<ConnectorItem> installedConnectors(const QList<ConnectorItem> &all)
{
    QList<ConnectorItem> out;
    for (const ConnectorItem &item : all) {
        if (item.isConnected)
            out.append(item);
    }
    return out;
}

// These connectors are left out by sectionMembers, so one that is shown as featured does not
// appear a second time in its section.
QList<ConnectorItem> featuredConnectors(const QList<ConnectorItem> &visible)
{
    QList<ConnectorItem> out;
    for (const ConnectorItem &item : visible) {
        if (metadata(item).featured)
            out.append(item);
    }
    return out;
}

// Names come in the order in which they first occur in the list, each once. Featured connectors
// count too, so a name can have no members: if gmail alone is visible, this gives "Messaging"
// while sectionMembers gives an empty list.
QStringList sectionNames(const QList<ConnectorItem> &visible)
{
    QStringList out;
    for (const ConnectorItem &item : visible) {
        const QString section = metadata(item).section;
        // An empty name comes from a connector that is outside the catalog and has no category; it
        // would make an untitled section.
        if (!section.isEmpty() && !out.contains(section))
            out.append(section);
    }
    return out;
}

QList<ConnectorItem> sectionMembers(const QList<ConnectorItem> &visible, const QString &section)
{
    QList<ConnectorItem> out;
    for (const ConnectorItem &item : visible) {
        const ConnectorDisplayMetadata meta = metadata(item);
        // With notion, docs and calendar visible, "Productivity" yields docs and calendar, as
        // notion is featured.
        if (meta.section == section && !meta.featured)
            out.append(item);
    }
    return out;
}

QList<ConnectorItem> availableConnectors(const QList<ConnectorItem> &all)
{
    QList<ConnectorItem> out;
    for (const ConnectorItem &item : all) {
        if (!item.isConnected)
            out.append(item);
    }
    return out;
}

// ---- Screen texts --------------------------------------------------------------------------

QString emptyResultsDescription(const QString &searchText)
{
    const QString trimmed = Text::trimmed(searchText);
    // The button title uses the same trimmed test, so the advice to clear the search appears
    // together with the "Clear search" button.
    if (trimmed.isEmpty())
        return QStringLiteral("No connectors match the selected scope and filter.");
    return QStringLiteral("No connectors match \u201C%1\u201D. Try another name or clear the search.").arg(trimmed);
}

QString emptyResultsButtonTitle(const QString &searchText)
{
    return Text::trimmed(searchText).isEmpty() ? QStringLiteral("Show all connectors") : QStringLiteral("Clear search");
}

// Style ids are matched exactly and in lower case; one that is not named here gets the smallest
// radius, 4.
int detailsPanelCornerRadius(const QString &themeId)
{
    if (themeId == QLatin1String("cinematic"))
        return 8;
    if (themeId == QLatin1String("quiet-aperture"))
        return 6;
    if (themeId == QLatin1String("unified-workspace") || themeId == QLatin1String("glass")
        || themeId == QLatin1String("dovi-monochrome"))
        return 10;
    return 4;
}

// ---- Logos ---------------------------------------------------------------------------------

ConnectorLogoChoice logoChoice(const QString &connectorID)
{
    const QString &id = connectorID;
    // For these ids the kind is the id itself, so an entry added here also needs a mark that can
    // be drawn under that name.
    static const char *const marks[] = {"gmail",   "drive",  "slack",      "notion", "chrome",   "calendar", "github",
                                        "shopify", "stripe", "quickbooks", "meta",   "whatsapp", "browser"};
    for (const char *mark : marks) {
        if (id == QLatin1String(mark))
            return {id, {}, {}};
    }
    struct Page
    {
        const char *id;
        const char *text;
        // Colour parts as fractions from 0 to 1, the range QColor::fromRgbF expects.
        double r, g, b;
    };
    static const Page pages[] = {
        {"docs", "D", 0.18, 0.43, 0.92},
        {"sheets", "S", 0.06, 0.52, 0.25},
        {"slides", "P", 0.91, 0.56, 0.10},
        {"pdf", "PDF", 0.93, 0.24, 0.25},
    };
    // The document services share one kind and differ only in letters and colour, so both have to
    // be filled in.
    for (const Page &page : pages) {
        if (id == QLatin1String(page.id))
            return {QStringLiteral("document"), QString::fromLatin1(page.text),
                    QColor::fromRgbF(page.r, page.g, page.b)};
    }
    // The cut is by grapheme, so a letter with a combining accent is not split: "box" gives "BO".
    // The colour stays invalid because this kind has none.
    return {QStringLiteral("letters"), Text::leftGraphemes(connectorID, 2).toUpper(), {}};
}

} // namespace ConnectorRules
