#include "foundation/icons.h"
#include "foundation/torvanesettings.h"
#include "host/asyncevaluation.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "host/webprofile.h"
#include "shell/rootcontroller.h"
#include "shell/shellcontext.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/testmain.h"
#include "voice/huddlescreenmodel.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

// The client's CPU time and context switches (wake-ups) while the voice screen sits idle, while
// a huddle is live against the fixture voice page (snapshot every 0.35 s, the signal mark at
// 5 Hz), and while that huddle runs behind a minimised window (neither). KOV_BENCH_SECONDS sets the length of each window (60 by default). Only the
// client process is measured: the page runs in the engine's own processes.
class BenchVoice : public QObject
{
    Q_OBJECT

    Standin::Service m_service;
    QTemporaryDir m_storage;
    std::unique_ptr<WebProfile> m_profile;
    std::unique_ptr<WebEngineViewFactory> m_views;
    std::unique_ptr<SessionCookieMirror> m_mirror;
    FakeDesktopLauncher m_launcher;
    FakeMicrophoneAuthorization m_microphone;
    DesktopBrowserModel *m_model = nullptr;
    QQmlApplicationEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;

    // Depth-first search that does not enter invisible items, so a screen kept loaded but hidden
    // is not found. Returns null if nothing visible has the name.
    static QQuickItem *find(QQuickItem *item, const QString &name)
    {
        if (!item || !item->isVisible())
            return nullptr;
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = find(child, name))
                return found;
        }
        return nullptr;
    }

    // Looked up afresh on each call; null while the voice route is not visible or has no screen
    // model yet, which the last wait in initTestCase() allows for.
    HuddleScreenModel *screen() const
    {
        QQuickItem *route = find(m_window->contentItem(), QStringLiteral("route.voice"));
        return route ? route->findChild<HuddleScreenModel *>(QStringLiteral("huddle.screenModel")) : nullptr;
    }

    // Unset, non-numeric, zero or negative values fall back to 60.
    static int seconds()
    {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue("KOV_BENCH_SECONDS", &ok);
        return ok && value > 0 ? value : 60;
    }

    static void measure(const char *label)
    {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        // An event loop that sleeps until the end: QTest::qWait would wake every 10 ms itself.
        QEventLoop loop;
        QTimer::singleShot(seconds() * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        getrusage(RUSAGE_SELF, &after);
        const auto micros = [](const timeval &t) { return qint64(t.tv_sec) * 1000000 + t.tv_usec; };
        // User and kernel time together: 0.6 s more over a 60 s window prints 1.0 %.
        const double cpu = double(micros(after.ru_utime) + micros(after.ru_stime) - micros(before.ru_utime)
                                  - micros(before.ru_stime))
            / 1e6;
        // Voluntary switches, where a thread went to sleep, plus forced ones, where it was
        // preempted.
        const long switches = (after.ru_nvcsw + after.ru_nivcsw) - (before.ru_nvcsw + before.ru_nivcsw);
        qInfo("%s: %d s, CPU %.2f s (%.1f %%), %ld context switches (%.1f per second)", label, seconds(), cpu,
              100.0 * cpu / seconds(), switches, double(switches) / seconds());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_service.listen() > 0);
        m_service.addAccount(QStringLiteral("ada@example.com"), QStringLiteral("correct horse"), QStringLiteral("Ada"));
        Icons::installTheme();
        // Set after listen(), so that the service is already up when its address is taken, and
        // before the settings and the model are created, so that values read at construction
        // already point to it.
        qputenv("TORVANE_LOCAL_QA", "1");
        qputenv("TORVANE_API_BASE_URL", m_service.baseUrl().toString().toUtf8());
        qputenv("TORVANE_REALTIME_AGENT_URL",
                (m_service.baseUrl().toString() + QStringLiteral("/voice.html")).toUtf8());
        TorvaneSettings *settings = TestSupport::freshSharedSettings(this);
        m_profile = std::make_unique<WebProfile>(m_storage.filePath(QStringLiteral("data")),
                                                 m_storage.filePath(QStringLiteral("cache")));
        m_views = std::make_unique<WebEngineViewFactory>(m_profile.get());
        m_model = new DesktopBrowserModel({settings, m_views.get(), &m_launcher, &m_microphone}, this);
        m_mirror = std::make_unique<SessionCookieMirror>(m_storage.filePath(QStringLiteral("data")));
        m_mirror->attach(m_profile->cookieStore());
        connect(m_profile.get(), &WebProfile::networkContextStarted, m_mirror.get(),
                &SessionCookieMirror::noteWebStoreLive);
        m_model->setSessionCookieMirror(m_mirror.get());
        // Set before the QML is loaded so that bindings evaluated during the load can already find
        // the browser model.
        ShellContext::instance()->setBrowser(m_model);
        m_engine = new QQmlApplicationEngine(this);
        m_engine->load(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Kov/Shell/Main.qml")));
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        m_window->resize(1366, 800);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QVERIFY(TestSupport::waitForMainWindowViews(m_window));
        QTRY_VERIFY_WITH_TIMEOUT(m_model->workspaceSessionState().kind() != WorkspaceSessionState::Checking, 15000);
        m_model->submitPasswordAuthentication(DesktopAuthIntent::SignIn, {}, QStringLiteral("ada@example.com"),
                                              QStringLiteral("correct horse"), {});
        QTRY_VERIFY_WITH_TIMEOUT(m_model->workspaceSessionState().isAuthenticated(), 15000);
        m_model->setAuthenticationPresented(false);
        m_model->load(TorvaneRoute::voice());
        // screen() is tested first because it stays null until the route is shown; the calls are
        // started from Ready.
        QTRY_VERIFY_WITH_TIMEOUT(screen() && screen()->callState() == HuddleScreenModel::Ready, 20000);
    }

    void cleanupTestCase()
    {
        // The engine goes first, as its QML uses the model; the model goes before the mirror and
        // the views it holds pointers to, and the profile goes last because both were set up on
        // it.
        delete m_engine;
        ShellContext::instance()->setBrowser(nullptr);
        delete m_model;
        m_mirror.reset();
        m_views.reset();
        m_profile.reset();
    }

    void idleScreen()
    {
        // Lets work left over from loading settle outside the measured window.
        QTest::qWait(2000);
        measure("voice screen idle");
    }

    void liveHuddle()
    {
        QTest::qWait(1500); // the page finishes loading
        screen()->startCall();
        QTRY_VERIFY_WITH_TIMEOUT(screen()->callState() == HuddleScreenModel::Live, 20000);
        measure("live huddle");
        // Ends the call without waiting; the next test waits for Ready before it starts its own.
        screen()->stopCall();
    }

    // The same call behind a minimised window: the screen reads nothing and its bars stand.
    void liveHuddleMinimised()
    {
        QTRY_VERIFY_WITH_TIMEOUT(screen()->callState() == HuddleScreenModel::Ready, 20000);
        screen()->startCall();
        QTRY_VERIFY_WITH_TIMEOUT(screen()->callState() == HuddleScreenModel::Live, 20000);
        m_window->showMinimized();
        // Minimising may take effect later, so the reading starts only once the model itself
        // reports that it is off screen.
        QTRY_VERIFY(!screen()->isOnScreen());
        measure("live huddle, window minimised");
        m_window->showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        screen()->stopCall();
    }
};

KOV_TEST_MAIN(BenchVoice)
#include "bench_voice.moc"
