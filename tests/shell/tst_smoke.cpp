#include "foundation/torvanelog.h"
#include "foundation/torvanesettings.h"
#include "foundation/torvanetheme.h"
#include "host/desktopbrowsermodel.h"
#include "shell/shellcontext.h"
#include "support/testmain.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>

namespace {

// Every warning of the QML engine and of QML code (binding errors, unknown types, failed
// lookups), with the text as printed.
struct QmlWarnings
{
    static inline QStringList lines;
    static inline QtMessageHandler previous = nullptr;

    QmlWarnings()
    {
        lines.clear();
        previous = qInstallMessageHandler(&QmlWarnings::handle);
    }
    ~QmlWarnings() { qInstallMessageHandler(previous); }

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        const QString category = QString::fromLatin1(context.category ? context.category : "");
        const bool fromQml = category == QLatin1String("qml") || category == QLatin1String("js")
            || category.startsWith(QLatin1String("qt.qml")) || message.contains(QLatin1String(".qml:"))
            || message.contains(QLatin1String("QML")) || message.contains(QLatin1String("not a QML type"))
            || message.contains(QLatin1String("Cannot find member"));
        // The client's own handler drops Qt's type-registration noise and nothing else.
        if (type != QtDebugMsg && type != QtInfoMsg && fromQml
            && !TorvaneLog::isKnownQtRegistrationNoise(type, message))
            lines.append(category + QLatin1String(": ") + message);
        if (previous)
            previous(type, context, message);
    }
};

WorkspaceSessionState signedIn()
{
    WorkspaceIdentity identity;
    identity.id = QStringLiteral("user-1");
    identity.name = QStringLiteral("Ada Lovelace");
    identity.email = QStringLiteral("ada@example.com");
    identity.authProvider = QStringLiteral("email");
    return WorkspaceSessionState::authenticated(identity);
}

} // namespace

// Starts the real QML root offscreen in each theme (each builds its own surface), opens the
// agent route with its web view, and quits; a clean run writes no QML warning at any point.
class TestSmoke : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rootLoadsAndQuits_data()
    {
        QTest::addColumn<QString>("theme");
        for (const TorvaneTheme &theme : TorvaneTheme::all())
            QTest::newRow(qPrintable(theme.id())) << theme.id();
    }

    void rootLoadsAndQuits()
    {
        QFETCH(QString, theme);
        QmlWarnings warnings;
        // Nothing listens there: the first session check never reaches a real host.
        qputenv("TORVANE_API_BASE_URL", "http://127.0.0.1:9");
        TestSupport::freshSharedSettings(this)->setInterfaceStyle(theme);
        auto *engine = new QQmlApplicationEngine;
        engine->load(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Kov/Shell/Main.qml")));
        QCOMPARE(engine->rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        QVERIFY(window);
        QCOMPARE(window->title(), QStringLiteral("Kov AI"));
        QVERIFY(window->minimumWidth() >= 1080);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(TestSupport::waitForMainWindowViews(window));

        DesktopBrowserModel *browser = ShellContext::instance()->browser();
        QTRY_VERIFY_WITH_TIMEOUT(!browser->isWorkspaceSessionRefreshInFlight(), 15000);
        browser->setWorkspaceSessionState(signedIn());
        browser->loadRoute(TorvaneRoute::Agent);
        QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QQuickItem *>(QStringLiteral("route.agent")), 5000);
        // The chat page loads into the engine's view, and its state comes back to the model.
        QTRY_VERIFY_WITH_TIMEOUT(!browser->isLoading(), 15000);
        QTest::qWait(500);

        window->close();
        delete engine;
        ShellContext::resetInstance();
        QTest::qWait(200);
        QVERIFY2(QmlWarnings::lines.isEmpty(), qPrintable(QmlWarnings::lines.join(QLatin1Char('\n'))));
    }
};

KOV_TEST_MAIN(TestSmoke)
#include "tst_smoke.moc"
