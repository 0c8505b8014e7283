// The client's CPU time and memory (with its web engine processes) while the Desktop card
// follows a run with a live view, against the same time with the card hidden.
//
// Under ctest each phase lasts 3 s; by hand: KOV_BENCH_SECONDS=60 bench_monitor -v2 (figures
// are printed with qInfo).
#include "browsing/monitorstore.h"
#include "foundation/torvanesettings.h"
#include "host/cookiemirror.h"
#include "host/desktopbrowsermodel.h"
#include "monitorroutes.h"
#include "standinservice.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/standinclient.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Collects the pids of this process and its descendants by repeated passes over one listing of
// /proc. A pass that adds a process calls for another, since a grandchild may have been looked at
// before its parent joined the list.
QStringList processTree()
{
    QStringList tree{QString::number(QCoreApplication::applicationPid())};
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
    for (bool grew = true; grew;) {
        grew = false;
        for (const QString &pid : pids) {
            if (tree.contains(pid))
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = stat.readAll();
            // Splitting starts behind the last closing parenthesis, because the command name
            // before it may contain spaces. Index 0 is then the state and index 1 the parent's
            // pid.
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && tree.contains(QString::fromLatin1(fields.at(1)))) {
                tree.append(pid);
                grew = true;
            }
        }
    }
    return tree;
}

// CPU seconds (user and system) and resident KiB of the whole tree.
std::pair<double, qint64> treeUsage()
{
    double cpu = 0;
    qint64 rss = 0;
    // The kernel counts CPU time in clock ticks; dividing by the ticks per second gives seconds.
    const double tick = double(sysconf(_SC_CLK_TCK));
    // The tree is collected anew on each call. A process that ended between two calls takes its
    // CPU time out of the second total, and one that started in between brings all of its own, so
    // the difference is exact only while the set stays the same.
    for (const QString &pid : processTree()) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray text = stat.readAll();
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            // Counted from the state at index 0, user time is at 11 and system time at 12. At 100
            // ticks per second, 250 and 50 ticks add 3 seconds.
            if (fields.size() > 12)
                cpu += (fields.at(11).toDouble() + fields.at(12).toDouble()) / tick;
        }
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("VmRSS:"))
                    rss += line.mid(6).trimmed().split(' ').first().toLongLong();
            }
        }
    }
    return {cpu, rss};
}

} // namespace

class BenchMonitor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followingALiveViewAgainstHidden()
    {
        // A value that is not a number reads as 0 and leaves nothing to measure.
        const int seconds
            = qEnvironmentVariableIsSet("KOV_BENCH_SECONDS") ? qEnvironmentVariableIntValue("KOV_BENCH_SECONDS") : 3;
        const QString email = QStringLiteral("ada@example.com");
        Standin::Service service;
        QVERIFY(service.listen());
        qputenv("TORVANE_API_BASE_URL", service.baseUrl().toString().toUtf8());
        service.addAccount(email, QStringLiteral("pw"), QStringLiteral("Ada"));
        service.monitor().seedLocalQA(email);
        QTemporaryDir folder;
        SessionCookieMirror mirror(folder.path());
        // The session is created on the service and its cookie stored in the mirror before the
        // model receives the mirror. The refresh can then find a signed-in session without a login
        // page.
        const QNetworkCookie cookie = TestSupport::sessionCookie(service.startSession(email), service.baseUrl().host());
        mirror.storeCookies({cookie});
        QObject owner;
        FakeWebViewFactory views;
        FakeDesktopLauncher launcher;
        FakeMicrophoneAuthorization microphone;
        DesktopBrowserModel model(DesktopBrowserModel::Collaborators{TestSupport::freshSharedSettings(&owner), &views,
                                                                     &launcher, &microphone});
        model.setSessionCookieMirror(&mirror);
        model.refreshWorkspaceSession();
        QVERIFY(QTest::qWaitFor([&] { return model.workspaceSessionState().isAuthenticated(); }, 10000));
        DaytonaMonitorStore store;
        store.setBrowser(&model);

        QQmlApplicationEngine engine;
        // The root object declares both properties as required, so they must be set before the QML
        // is loaded; creation would fail otherwise and the list of root objects would stay empty.
        engine.setInitialProperties({{QStringLiteral("store"), QVariant::fromValue(&store)},
                                     {QStringLiteral("model"), QVariant::fromValue(&model)}});
        engine.loadData(R"(
            import QtQuick
            import Kov
            import Kov.Host
            import Kov.Browsing
            Window {
                required property DaytonaMonitorStore store
                required property DesktopBrowserModel model
                width: 360; height: 380; visible: true
                DaytonaMonitorView { objectName: "card"; x: 20; y: 20; width: 320; monitor: store; browser: model }
            })");
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(QTest::qWaitFor([&] { return store.liveViewURL().has_value(); }, 10000));
        // Lets the work of starting the live view die down, so that it does not count towards the
        // first phase.
        QTest::qWait(1000);

        // CPU time is a difference over the phase, while memory is the single reading at its end.
        // The wait runs the event loop, so timers, network replies and drawing go on as usual.
        const auto measure = [&](const char *phase) {
            const auto before = treeUsage();
            QTest::qWait(seconds * 1000);
            const auto after = treeUsage();
            qInfo("%s: %.2f CPU s over %d s, %lld KiB resident at the end", phase, after.first - before.first, seconds,
                  after.second);
        };
        measure("card following a live view");
        // The card is the only item declared in the window, hence the first child of its content
        // item. If there is none, the lookup gives null and the check below stops the test.
        QQuickItem *card = window->contentItem()->childItems().value(0);
        QVERIFY(card);
        card->setVisible(false);
        QTest::qWait(500);
        measure("card hidden");
        // The environment variable and the shared settings outlast this function unless cleared,
        // and the service and owner behind them are about to be destroyed.
        qunsetenv("TORVANE_API_BASE_URL");
        TorvaneSettings::setShared(nullptr);
    }
};

KOV_TEST_MAIN(BenchMonitor)
#include "bench_monitor.moc"
