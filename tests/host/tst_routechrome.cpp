/*
 * Checks the symbol, navigation title and switcher subtitle that RouteChrome gives for
 * TorvaneRoute values. The data function builds a table of routes with the expected strings, and
 * Qt Test then calls the matching test function once per row, which fetches the row's columns by
 * name. A separate test needs no table and asks for the subtitle without a model.
 */
#include "host/routechrome.h"

#include <QtTest>

// The symbol and title that navigation chrome shows for each route.
class TestRouteChrome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void symbolAndTitle_data()
    {
        // Each row streams its values in the order of these columns, and QFETCH in
        // symbolAndTitle() must use the same names and types.
        QTest::addColumn<TorvaneRoute>("route");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("title");
        QTest::newRow("home") << TorvaneRoute::home() << "house"
                              << "Home";
        QTest::newRow("agent") << TorvaneRoute::agent() << "message"
                               << "Kov AI Agent";
        QTest::newRow("messaging") << TorvaneRoute::messaging() << "bubble.left.and.bubble.right"
                                   << "Messaging";
        QTest::newRow("agent packs") << TorvaneRoute::agentPacks() << "square.stack.3d.up.fill"
                                     << "Agent Packs";
        QTest::newRow("connectors") << TorvaneRoute::connectors() << "point.3.connected.trianglepath.dotted"
                                    << "Connectors";
        QTest::newRow("skills") << TorvaneRoute::skills() << "wand.and.stars"
                                << "Skills";
        QTest::newRow("browser") << TorvaneRoute::browserWorkspace() << "safari"
                                 << "Browser";
        QTest::newRow("voice uses the phone") << TorvaneRoute::voice() << "phone"
                                              << "Voice";
        QTest::newRow("pricing is titled billing") << TorvaneRoute::pricing() << "creditcard"
                                                   << "Billing";
        QTest::newRow("support") << TorvaneRoute::support() << "questionmark.circle"
                                 << "Support";
        // An identifier that matches no pack still gets a generic title and shares the Agent Packs
        // symbol instead of coming back empty.
        QTest::newRow("unknown pack") << TorvaneRoute::packWorkspace(QStringLiteral("no-such-pack"))
                                      << "square.stack.3d.up.fill"
                                      << "Pack Workspace";
    }

    void symbolAndTitle()
    {
        QFETCH(TorvaneRoute, route);
        QFETCH(QString, symbol);
        QFETCH(QString, title);
        QCOMPARE(RouteChrome::symbol(route), symbol);
        QCOMPARE(RouteChrome::navigationTitle(route), title);
    }

    void switcherWithoutAPackWorkspace()
    {
        // The cast gives the null a model pointer type, which a bare nullptr lacks when overloads
        // are resolved.
        QCOMPARE(RouteChrome::switcherSubtitle(static_cast<const DesktopBrowserModel *>(nullptr)),
                 QStringLiteral("Choose your business"));
    }
};

QTEST_GUILESS_MAIN(TestRouteChrome)
#include "tst_routechrome.moc"
