#pragma once

#include "host/webprofile.h"
#include "host/webviewhandle.h"

#include <QQmlEngine>
#include <QString>
#include <QTemporaryDir>

namespace TestSupport {

// The real web engine for tests that load pages: a profile in a folder of its own, a QML
// engine, and the client's view factory over both. Members end in reverse order: the views
// before the engine and the profile.
class RealWebEngine
{
public:
    // The views get their QML engine at once, or, as in the application, only when
    // attachQmlEngine() runs: pages asked for before wait until then.
    enum class Views { Now, Later };
    explicit RealWebEngine(Views views = Views::Now);
    void attachQmlEngine();
    RealWebEngine(const RealWebEngine &) = delete;
    RealWebEngine &operator=(const RealWebEngine &) = delete;

    QTemporaryDir storage;
    WebProfile profile;
    QQmlEngine engine;
    WebEngineViewFactory views;
};

// Runs a script in a view's page and waits up to `timeoutMs` for its answer, as text;
// `noAnswer` when none came in time.
QString evaluate(WebViewHandle *view, const QString &script, int timeoutMs = 5000, const QString &noAnswer = {});

} // namespace TestSupport
