#include "foundation/modelprovider.h"

#include "productconfig.h"

#include <QUrlQuery>

namespace {

struct ProviderRaw
{
    TorvaneModelProvider::Value value;
    const char *raw;
};

constexpr ProviderRaw kProviders[] = {
    {TorvaneModelProvider::Automatic, "auto"},
    {TorvaneModelProvider::OpenAI, "openai"},
    {TorvaneModelProvider::Anthropic, "anthropic"},
    {TorvaneModelProvider::Cursor, "cursor"},
};

// QUrlQuery reads "%xx" in a value as already encoded; the billing page must receive the
// source word exactly as given, so a literal percent sign is encoded first.
QString queryValue(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('%'), QLatin1String("%25"));
    return out;
}

} // namespace

std::optional<TorvaneModelProvider> TorvaneModelProvider::fromRaw(const QString &raw)
{
    for (const auto &entry : kProviders) {
        if (raw == QLatin1String(entry.raw))
            return TorvaneModelProvider(entry.value);
    }
    return std::nullopt;
}

QList<TorvaneModelProvider> TorvaneModelProvider::allCases()
{
    QList<TorvaneModelProvider> out;
    for (const auto &entry : kProviders)
        out.append(TorvaneModelProvider(entry.value));
    return out;
}

QString TorvaneModelProvider::raw() const
{
    for (const auto &entry : kProviders) {
        if (entry.value == m_value)
            return QLatin1String(entry.raw);
    }
    return QStringLiteral("auto");
}

namespace TorvaneBillingRoute {

const QSet<QString> &supportedPlanIDs()
{
    // Built on first use; a function-local static is initialised once, thread-safely.
    static const QSet<QString> ids{QStringLiteral("free"), QStringLiteral("plus"), QStringLiteral("pro"),
                                   QStringLiteral("business")};
    return ids;
}

QUrl url(const std::optional<QString> &planID, const QString &source)
{
    const QStringList hosts = ProductConfig::productionHosts();
    QUrl page;
    page.setScheme(QStringLiteral("https"));
    page.setHost(hosts.isEmpty() ? QString() : hosts.first());
    page.setPath(QStringLiteral("/agent.html"));

    QUrlQuery query;
    query.addQueryItem(QStringLiteral("source"), queryValue(source));
    query.addQueryItem(QStringLiteral("surface"), QStringLiteral("billing"));
    if (planID && *planID != QLatin1String("free") && supportedPlanIDs().contains(*planID))
        query.addQueryItem(QStringLiteral("plan"), *planID);

    QUrl withQuery = page;
    withQuery.setQuery(query);
    return withQuery.isValid() ? withQuery : page;
}

} // namespace TorvaneBillingRoute
