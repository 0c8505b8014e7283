/*
 * Keeps the table of model providers that the value type and the view list read, and builds the
 * billing page's address. Title, menu text, symbol and raw text are looked up in kProviders on
 * each call, so changing a row changes them together. The billing functions share nothing with
 * that table; url() checks a plan against supportedPlanIDs() before passing it on.
 */
#include "foundation/modelprovider.h"

#include "foundation/rawenum.h"
#include "productconfig.h"

#include <QUrlQuery>

namespace {

struct ProviderRow
{
    TorvaneModelProvider::Value value;
    const char *raw;
    const char *title;
    const char *menuTitle;
    const char *symbol;
};

// Row order matters twice: rows() lists the providers in it, and the first row answers for a value
// that has no row. A case added to the enumeration without a row here would therefore show as
// "Auto".
constexpr ProviderRow kProviders[] = {
    {TorvaneModelProvider::Automatic, "auto", "Auto", "Auto \u00B7 choose for me", "wand.and.stars"},
    {TorvaneModelProvider::OpenAI, "openai", "OpenAI", "OpenAI \u00B7 saved account model", "sparkles"},
    {TorvaneModelProvider::Anthropic, "anthropic", "Fable 5", "Fable 5 \u00B7 Anthropic", "brain.head.profile"},
    {TorvaneModelProvider::Cursor, "cursor", "Cursor Composer", "Cursor Composer \u00B7 isolated", "terminal"},
};

// QUrlQuery reads "%xx" in a value as already encoded; the billing page must receive the
// source word exactly as given, so a literal percent sign is encoded first.
QString queryValue(const QString &text)
{
    QString out = text;
    // "a%20b" becomes "a%2520b", which decodes once to "a%20b" again; unescaped, it would arrive
    // as "a b".
    out.replace(QLatin1Char('%'), QLatin1String("%25"));
    return out;
}

} // namespace

RawEnum::Lookups<TorvaneModelProvider::Value> TorvaneModelProvider::rawLookups()
{
    return RawEnum::lookupsOf<kProviders>();
}

QString TorvaneModelProvider::title() const
{
    return QString::fromUtf8(RawEnum::rowOf(kProviders, value()).title);
}

QString TorvaneModelProvider::menuTitle() const
{
    return QString::fromUtf8(RawEnum::rowOf(kProviders, value()).menuTitle);
}

QString TorvaneModelProvider::symbol() const
{
    return QString::fromUtf8(RawEnum::rowOf(kProviders, value()).symbol);
}

QVariantList ModelProviders::rows()
{
    QVariantList out;
    for (const auto &entry : kProviders) {
        out.append(QVariantMap{{QStringLiteral("raw"), QString::fromUtf8(entry.raw)},
                               {QStringLiteral("title"), QString::fromUtf8(entry.title)},
                               {QStringLiteral("menuTitle"), QString::fromUtf8(entry.menuTitle)},
                               {QStringLiteral("symbol"), QString::fromUtf8(entry.symbol)},
                               {QStringLiteral("provider"), QVariant::fromValue(TorvaneModelProvider(entry.value))}});
    }
    return out;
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
    // first() must not be called on an empty list, so no configured host means an empty host name.
    page.setHost(hosts.isEmpty() ? QString() : hosts.first());
    page.setPath(QStringLiteral("/agent.html"));

    QUrlQuery query;
    query.addQueryItem(QStringLiteral("source"), queryValue(source));
    query.addQueryItem(QStringLiteral("surface"), QStringLiteral("billing"));
    // "free" is in the supported set, so it has to be excluded by name. Matching is exact: "pro"
    // adds plan=pro, while "Pro", an unknown ID or no plan adds nothing.
    if (planID && *planID != QLatin1String("free") && supportedPlanIDs().contains(*planID))
        query.addQueryItem(QStringLiteral("plan"), *planID);

    QUrl withQuery = page;
    withQuery.setQuery(query);
    return withQuery.isValid() ? withQuery : page;
}

} // namespace TorvaneBillingRoute

#include "moc_modelprovider.cpp"
