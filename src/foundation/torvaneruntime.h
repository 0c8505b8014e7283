#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Development overrides of the process: whether it runs as the local-QA variant and
// whether the service's API base is overridden. Nothing is cached: every read looks again.
class TorvaneRuntime
{
public:
    TorvaneRuntime() = delete;

    static bool isLocalQA();
    static std::optional<QString> apiBaseOverride();

    // The service's three production web hosts (workspace host first) and the loopback hosts.
    static QStringList productionHosts();
    static QStringList loopbackHosts();

    static QString localQABundleIdentifier() { return QStringLiteral("com.torvane.desktop.localqa"); }

    // The rules themselves, over explicit inputs, so that every branch can be exercised.
    // An absent environment value is std::nullopt; a present empty one is an empty string.
    static bool isLocalQA(const QString &bundleIdentifier, const std::optional<QString> &localQAEnv);
    static std::optional<QString> apiBaseOverride(const std::optional<QString> &apiBaseEnv, bool isLocalQA,
                                                  const std::optional<QString> &qaAPIBaseSetting);

private:
    static std::optional<QString> environment(const char *name);
};
