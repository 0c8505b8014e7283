#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// Which links from the service may open, and the fixed outside pages. The host lists are
// build options (cmake/ProductConfig.cmake); the checks take them as arguments so that tests
// can vary them. Every check reads the scheme from the text as received: QUrl lower-cases
// the scheme, and "HTTPS://" is not what a well-behaved service sends.
namespace BillingLinks {

// The hosts of the payment processor's hosted checkout and billing portal.
QStringList billingHosts();
// The hosts of the processor's identity and funding onboarding.
QStringList onboardingHosts();
// The wallet provider's authorization host; empty when the build names none.
QString walletAuthorizationHost();
// The wallet provider's web application; invalid when the build names none.
QUrl walletWebAppURL();
// The App Store's subscription-management page.
QUrl appStoreSubscriptionsURL();

// True when text begins with exactly "https:" (case-sensitive), before any parsing.
bool hasExactHttpsScheme(const QString &text);

// A checkout or portal link: https as received, the host exactly one of hosts.
std::optional<QUrl> billingLink(const QString &text, const QStringList &hosts = billingHosts());
// A funding-setup link: the same rule over the onboarding hosts.
std::optional<QUrl> onboardingLink(const QString &text, const QStringList &hosts = onboardingHosts());
// A wallet authorization link: https as received, exactly host, the decoded path exactly
// "/authorize", no port (not even 443), no user name or password. Query and fragment are
// not examined. An empty host accepts nothing.
std::optional<QUrl> walletAuthorizationLink(const QString &text, const QString &host = walletAuthorizationHost());

} // namespace BillingLinks
