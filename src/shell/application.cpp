#include "shell/application.h"

#include "foundation/icons.h"
#include "foundation/torvanelog.h"
#include "host/desktopbrowsermodel.h"
#include "host/pageresources.h"
#include "host/webprofile.h"
#include "platform/nativebackdrop.h"
#include "platform/terminationsignals.h"
#include "productconfig.h"
#include "shell/launcharguments.h"
#include "shell/rootcontroller.h"
#include "shell/shellcontext.h"
#include "shell/singleinstance.h"
#include "shell/windowfit.h"
#include "shell/windowpresenter.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <malloc.h>
#include <vector>

namespace {

// glibc raises its mmap threshold each time a large block is freed, and its heap trim threshold
// with it: after the launch's large temporary buffers, later ones come from the heap and are
// never given back, and the renderer holds several megabytes it no longer uses the same way. A
// fixed threshold keeps large blocks mapped on their own and returns the heap's free top. A
// value the user set (in the environment or the tunables) wins.
constexpr int fixedTrimThreshold = 256 * 1024;
// glibc's own starting mmap threshold, where it stays once fixed.
constexpr int fixedMmapThreshold = 128 * 1024;

bool userSetAllocatorThresholds()
{
    return qEnvironmentVariableIsSet("MALLOC_TRIM_THRESHOLD_")
        || qEnvironmentVariable("GLIBC_TUNABLES").contains(QLatin1String("trim_threshold"));
}

// The web engine's helper processes inherit the fixed threshold through the environment, so it
// must be there before the engine starts its first one.
void shareFixedAllocatorThresholds()
{
    if (!userSetAllocatorThresholds())
        qputenv("MALLOC_TRIM_THRESHOLD_", QByteArray::number(fixedTrimThreshold));
}

// The client's own thresholds are fixed once the launch has settled, not before: fixed during the
// launch, every frame-sized buffer of the first page's load was a fresh mapping, zeroed page by
// page and unmapped again, which made opening the agent page through the menu a third slower. The
// launch keeps glibc's adaptive thresholds; what it leaves free is given back here.
void fixOwnAllocatorThresholds(bool userSet)
{
    if (userSet)
        return;
    mallopt(M_TRIM_THRESHOLD, fixedTrimThreshold);
    mallopt(M_MMAP_THRESHOLD, fixedMmapThreshold);
    malloc_trim(0);
}

} // namespace

namespace Application {

int run(int argc, char *argv[])
{
    // Qt and Chromium read options from the command line (the web engine even takes
    // "--remote-debugging-port" and "--webEngineArgs" from it). A desktop file hands us a
    // URL in that place, so only the program name reaches them; URLs travel separately.
    const LaunchArguments launch = LaunchArguments::parse(argc, argv);
    std::vector<QByteArray> storage(launch.applicationArguments.cbegin(), launch.applicationArguments.cend());
    std::vector<char *> qtArgv;
    for (QByteArray &argument : storage)
        qtArgv.push_back(argument.data());
    qtArgv.push_back(nullptr);
    int qtArgc = int(storage.size());

    const bool userSetThresholds = userSetAllocatorThresholds();
    shareFixedAllocatorThresholds();
    // The web engine must set up its shared GL context before the application exists.
    WebProfile::applyRequiredEngineFeatures();
    PageResources::registerScheme();
    QtWebEngineQuick::initialize();
    QGuiApplication app(qtArgc, qtArgv.data());
    QGuiApplication::setApplicationName(ProductConfig::bundleIdentifier());
    QGuiApplication::setApplicationDisplayName(ProductConfig::productName());
    QGuiApplication::setApplicationVersion(ProductConfig::version());
    QGuiApplication::setDesktopFileName(ProductConfig::bundleIdentifier());
    TorvaneLog::installMessageHandler();
    if (launch.ignoredCount > 0)
        qCWarning(TorvaneLog::lifecycle())
            << "Ignored launch arguments that are not URLs; count=" << launch.ignoredCount;

    SingleInstance instance;
    if (instance.sendToRunningInstance(launch.urls)) {
        qCInfo(TorvaneLog::lifecycle()) << "Handed the launch to the running instance";
        return 0;
    }
    if (!instance.listen())
        qCWarning(TorvaneLog::lifecycle())
            << "Could not claim the single-instance socket; later launches open their own window";

    // fontconfig takes tens of milliseconds to list the system's fonts; listed beside the web
    // engine's start, the first frame's text finds them ready instead of waiting for them.
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    Icons::installTheme();
    // The window shows its theme's colour from the moment it appears, not black until the first frame.
    NativeBackdrop::install();

    ShellContext *shell = ShellContext::instance();
    // Chromium ends the whole process as soon as its engine starts as root with the sandbox
    // on, before any window shows. Such a run never starts the engine (nor the model, which
    // would) and shows why in a window of its own.
    const bool webEngineCanStart = shell->webSandboxProblem().isEmpty();
    if (!webEngineCanStart)
        qCCritical(TorvaneLog::lifecycle()).noquote() << shell->webSandboxProblem();

    QQmlApplicationEngine engine;
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    // The model (with the web profile) and the first session check start before the window is
    // built, and the main view can start its page meanwhile; the check still decides what shows.
    if (webEngineCanStart)
        shell->browser()->prepareWebViews(&engine);
    // The first frame must fit the screen: on a small one the default size would put the
    // title bar's buttons and the toolbar's right end out of reach.
    if (const QScreen *screen = QGuiApplication::primaryScreen(); screen && webEngineCanStart) {
        const WindowFit::Sizes sizes = WindowFit::fit(WindowFit::defaultSize, WindowFit::defaultMinimumSize,
                                                      screen->availableGeometry(), WindowFit::assumedDecoration());
        engine.setInitialProperties({{QStringLiteral("width"), sizes.size.width()},
                                     {QStringLiteral("height"), sizes.size.height()},
                                     {QStringLiteral("minimumWidth"), sizes.minimum.width()},
                                     {QStringLiteral("minimumHeight"), sizes.minimum.height()}});
    }
    const QUrl mainUrl(webEngineCanStart
                           ? QStringLiteral("qrc:/qt-project.org/imports/Kov/Shell/Main.qml")
                           : QStringLiteral("qrc:/qt-project.org/imports/Kov/Shell/SandboxProblemWindow.qml"));
    // The window's own type first (the first frame needs it), then the menu bar's type is
    // asked of the QML loader thread before the window exists: the window asks for the root
    // view's as it is built, and the loader thread serves one load at a time. The menu bar
    // still loads when the launch has settled or a title is clicked, but a person who clicks
    // "Kov AI" at once no longer waits for the whole root view to compile before the rows show.
    QQmlComponent windowType(&engine);
    if (webEngineCanStart) {
        windowType.loadUrl(mainUrl);
        new QQmlComponent(&engine, QUrl(QStringLiteral("qrc:/qt-project.org/imports/Kov/Shell/MainMenuBar.qml")),
                          QQmlComponent::Asynchronous, &engine);
    }
    engine.load(mainUrl);
    if (engine.rootObjects().isEmpty())
        return 1;

    // The session's log-out or shutdown, and a terminal's Ctrl+C, quit the way the menu does, so
    // the profile keeps what the last moments wrote. Made here, once the web engine has started
    // and set these signals to their defaults.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, [](int signal) {
        qCInfo(TorvaneLog::lifecycle()).noquote() << "Quitting on" << TerminationSignals::nameOf(signal);
        QCoreApplication::quit();
    });

    // The start-up benchmark (bench/startup.sh) reads this line.
    if (auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first())) {
        // The render thread emits frameSwapped; a single-shot connection is cut at the first
        // emission there, so later frames queue nothing.
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [] {
                qCInfo(TorvaneLog::lifecycle()).noquote()
                    << QStringLiteral("Main window drew its first frame; first-frame epochMs=%1")
                           .arg(QDateTime::currentMSecsSinceEpoch());
            },
            Qt::SingleShotConnection);
    }

    WindowPresenter presenter(std::make_shared<QtWindowEnvironment>());
    QObject::connect(&instance, &SingleInstance::activationRequested, &presenter, &WindowPresenter::handleReopen);
    QObject::connect(&instance, &SingleInstance::urlReceived, shell, &ShellContext::deliverLaunchURL);
    presenter.applicationDidFinishLaunching();
    // Handed to the views once the event loop runs, like a URL from a later launch.
    QTimer::singleShot(0, shell, [shell, urls = launch.urls] {
        for (const QUrl &url : urls)
            shell->deliverLaunchURL(url);
    });

    // The launch settles once, for good.
    QObject::connect(
        shell->root(), &RootController::launchSettledChanged, shell,
        [userSetThresholds] { fixOwnAllocatorThresholds(userSetThresholds); }, Qt::SingleShotConnection);
    const int code = app.exec();
    // The engine is destroyed on return; the model (and its web views) lives on after it.
    shell->releaseWebViews();
    return code;
}

} // namespace Application
