/*
 * Supplies the hosts and fixed URLs for billing, onboarding and the wallet, and decides which
 * links given as text are acceptable. A link must start with https:, parse strictly and name an
 * allowed host exactly; otherwise the caller gets no value. Wallet authorization links must also
 * pass checks on path, port and user info.
 */
#include "billinglinks.h"

#include "productconfig.h"

namespace BillingLinks {

QStringList billingHosts()
{
    return {ProductConfig::stripeCheckoutHost(), ProductConfig::stripePortalHost()};
}

QStringList onboardingHosts()
{
    return ProductConfig::stripeOnboardingHosts();
}

QString walletAuthorizationHost()
{
    return ProductConfig::agentcardAuthorizationHost();
}

QUrl walletWebAppURL()
{
    const QUrl url(ProductConfig::agentcardWebAppURL(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return {};
    return url;
}

QUrl appStoreSubscriptionsURL()
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(ProductConfig::appStoreHost());
    url.setPath(QStringLiteral("/account/subscriptions"));
    return url;
}

bool hasExactHttpsScheme(const QString &text)
{
    // Tests the raw text because QUrl lowercases the scheme when parsing, which would hide a link
    // sent as "HTTPS:".
    return text.startsWith(QLatin1String("https:"));
}

namespace {

std::optional<QUrl> parsedHttps(const QString &text)
{
    if (!hasExactHttpsScheme(text))
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QUrl> onHosts(const QString &text, const QStringList &hosts)
{
    const auto url = parsedHttps(text);
    if (!url)
        return std::nullopt;
    const QString host = url->host();
    for (const QString &allowed : hosts) {
        // QUrl gives the host in lower case, so the listed name is lowered to match. Whole names
        // are compared: a subdomain of a listed host is refused.
        if (!allowed.isEmpty() && host == allowed.toLower())
            return url;
    }
    return std::nullopt;
}

} // namespace

std::optional<QUrl> billingLink(const QString &text, const QStringList &hosts)
{
    return onHosts(text, hosts);
}

std::optional<QUrl> onboardingLink(const QString &text, const QStringList &hosts)
{
    return onHosts(text, hosts);
}

std::optional<QUrl> walletAuthorizationLink(const QString &text, const QString &host)
{
    if (host.isEmpty())
        return std::nullopt;
    const auto url = parsedHttps(text);
    if (!url || url->host() != host.toLower())
        return std::nullopt;
    // port() is -1 only when the link names no port, so even an explicit 443 is refused.
    if (url->path(QUrl::FullyDecoded) != QLatin1String("/authorize") || url->port() != -1 || !url->userName().isEmpty()
        || !url->password().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace BillingLinks
