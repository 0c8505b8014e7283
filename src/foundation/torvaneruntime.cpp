#include "foundation/torvaneruntime.h"

#include "productconfig.h"

#include <QUrl>

bool TorvaneRuntime::isLocalQA()
{
    return isLocalQA(ProductConfig::bundleIdentifier(), environment("TORVANE_LOCAL_QA"));
}

std::optional<QString> TorvaneRuntime::apiBaseOverride()
{
    const QString qa = ProductConfig::qaAPIBaseURL();
    return apiBaseOverride(environment("TORVANE_API_BASE_URL"), isLocalQA(),
                           qa.isEmpty() ? std::nullopt : std::optional<QString>(qa));
}

QStringList TorvaneRuntime::productionHosts()
{
    return ProductConfig::productionHosts();
}

QStringList TorvaneRuntime::loopbackHosts()
{
    return {QStringLiteral("localhost"), QStringLiteral("127.0.0.1")};
}

bool TorvaneRuntime::isLocalQA(const QString &bundleIdentifier, const std::optional<QString> &localQAEnv)
{
    if (!bundleIdentifier.isEmpty() && bundleIdentifier == localQABundleIdentifier())
        return true;
    return localQAEnv && *localQAEnv == QLatin1String("1");
}

std::optional<QString> TorvaneRuntime::apiBaseOverride(const std::optional<QString> &apiBaseEnv, bool localQA,
                                                       const std::optional<QString> &qaAPIBaseSetting)
{
    if (apiBaseEnv && !apiBaseEnv->isEmpty())
        return apiBaseEnv;
    if (!localQA || !qaAPIBaseSetting)
        return std::nullopt;

    const QString &text = *qaAPIBaseSetting;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    // An empty user name ("https://@host") still means the authority names a user.
    if (!url.userInfo().isEmpty() || url.authority().contains(QLatin1Char('@')))
        return std::nullopt;

    const QString scheme = url.scheme();
    const QString host = url.host();
    if (scheme == QLatin1String("https") && productionHosts().contains(host) && url.path().isEmpty() && !url.hasQuery()
        && !url.hasFragment())
        return text;
    if (scheme == QLatin1String("http") && loopbackHosts().contains(host))
        return text;
    return std::nullopt;
}

std::optional<QString> TorvaneRuntime::environment(const char *name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name);
}
