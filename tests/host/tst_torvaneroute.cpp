/*
 * Pins how TorvaneRoute values turn into addresses, names and session behaviour, how
 * DesktopBrowserModel maps web addresses back to routes, rebases them and titles them, and how
 * BrowserUserAgentPolicy builds the browser name. Most tests are pairs: the _data function fills a
 * table and its partner runs once per row. The two directions are not inverses: several routes
 * load the same agent page, and routeFor() reads agent.html as the agent. The user-agent tests go
 * from validating one version string, through choosing between several, to cutting a system
 * version down to two numbers.
 */
#include "host/browseruseragent.h"
#include "host/desktopbrowsermodel.h"
#include "host/torvaneroute.h"
#include "support/testmain.h"

// Routes, hosted addresses, titles and the user-agent name: pure rules over values.
class TestTorvaneRoute : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::prepareEnvironment(); }

    void routeTable_data()
    {
        QTest::addColumn<TorvaneRoute>("route");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("telemetry");
        // Native address and title go together: a route in this table has both or neither. Agent,
        // browser, voice and pack workspace have neither, which the empty strings express.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("title");
        // True for home, agent, messaging and voice. The address does not decide it: the pack
        // workspace loads the same page as the agent, yet expects false.
        QTest::addColumn<bool>("refreshes");
        const QString host = QStringLiteral("https://app.kov.ai");
        // Home, agent, messaging and the pack workspace share this address, so the telemetry name,
        // not the URL, tells them apart.
        QTest::newRow("home") << TorvaneRoute::home() << host + "/agent.html?source=mac_app"
                              << "home"
                              << "torvane://home"
                              << "Home" << true;
        QTest::newRow("agent") << TorvaneRoute::agent() << host + "/agent.html?source=mac_app"
                               << "agent"
                               << ""
                               << "" << true;
        QTest::newRow("messaging") << TorvaneRoute::messaging() << host + "/agent.html?source=mac_app"
                                   << "messaging"
                                   << "torvane://messaging"
                                   << "Messaging" << true;
        QTest::newRow("agentPacks") << TorvaneRoute::agentPacks() << host + "/page.html?view=industries"
                                    << "agent-packs"
                                    << "torvane://agent-packs"
                                    << "Agent Packs" << false;
        QTest::newRow("connectors") << TorvaneRoute::connectors()
                                    << host + "/agent.html?source=mac_app&surface=connectors"
                                    << "connectors"
                                    << "torvane://connectors"
                                    << "Connectors" << false;
        QTest::newRow("skills") << TorvaneRoute::skills() << host + "/page.html?view=skills-library"
                                << "skills"
                                << "torvane://skills"
                                << "Skills" << false;
        QTest::newRow("browser") << TorvaneRoute::browserWorkspace() << "https://mail.google.com/mail/u/0/#inbox"
                                 << "browser"
                                 << ""
                                 << "" << false;
        QTest::newRow("voice") << TorvaneRoute::voice() << host + "/voice.html?source=mac_app&desktop=1&surface=voice"
                               << "voice"
                               << ""
                               << "" << true;
        QTest::newRow("support") << TorvaneRoute::support() << host + "/page.html?view=contact"
                                 << "support"
                                 << "torvane://support"
                                 << "Support" << false;
        // The pack identifier shows up in neither the address nor the telemetry name: "ecommerce"
        // gives "pack-workspace" and the plain agent page.
        QTest::newRow("pack") << TorvaneRoute::packWorkspace("ecommerce") << host + "/agent.html?source=mac_app"
                              << "pack-workspace"
                              << ""
                              << "" << false;
    }
    void routeTable()
    {
        QFETCH(TorvaneRoute, route);
        QFETCH(QString, url);
        QFETCH(QString, telemetry);
        QFETCH(QString, address);
        QFETCH(QString, title);
        QFETCH(bool, refreshes);
        QCOMPARE(route.url().toString(QUrl::FullyEncoded), url);
        QCOMPARE(route.telemetryName(), telemetry);
        QCOMPARE(route.nativeAddress(), address);
        QCOMPARE(route.nativeTitle(), title);
        QCOMPARE(route.refreshesSessionOnLoad(), refreshes);
    }

    void pricingIsAnAbsoluteHttpsPageOfTheWorkspace()
    {
        const QUrl url = TorvaneRoute::pricing().url();
        QCOMPARE(url.scheme(), QStringLiteral("https"));
        QCOMPARE(url.host(), QStringLiteral("app.kov.ai"));
        QCOMPARE(TorvaneRoute::pricing().nativeAddress(), QStringLiteral("torvane://billing"));
        QCOMPARE(TorvaneRoute::pricing().nativeTitle(), QStringLiteral("Billing"));
    }

    void packWorkspacesAreEqualByIdentifier()
    {
        QCOMPARE(TorvaneRoute::packWorkspace("a"), TorvaneRoute::packWorkspace("a"));
        QVERIFY(TorvaneRoute::packWorkspace("a") != TorvaneRoute::packWorkspace("b"));
        // The kind takes part in the comparison too, so an empty identifier does not make a pack
        // workspace equal to home.
        QVERIFY(TorvaneRoute::packWorkspace("") != TorvaneRoute::home());
    }

    void routeFor_data()
    {
        QTest::addColumn<QString>("url");
        // The kind travels as an int so that -1, which must not be the value of a route kind, can
        // mark the absence of a route.
        QTest::addColumn<int>("kind"); // -1: none
        QTest::newRow("industries") << "https://app.kov.ai/page.html?view=industries" << int(TorvaneRoute::AgentPacks);
        QTest::newRow("skills") << "https://app.kov.ai/page.html?view=skills-library" << int(TorvaneRoute::Skills);
        QTest::newRow("connectors fragment")
            << "https://app.kov.ai/agent.html#connectorsCenter" << int(TorvaneRoute::Connectors);
        // This is the address that TorvaneRoute::connectors() loads, yet it reads back as the
        // agent: the surface query does not select connectors, while the fragment in the row above
        // does.
        QTest::newRow("connectors page is agent")
            << "https://app.kov.ai/agent.html?source=mac_app&surface=connectors" << int(TorvaneRoute::Agent);
        QTest::newRow("voice path") << "https://app.kov.ai/voice" << int(TorvaneRoute::Voice);
        QTest::newRow("voice html") << "http://127.0.0.1:8080/voice.html" << int(TorvaneRoute::Voice);
        QTest::newRow("voice fragment") << "https://app.kov.ai/agent.html#voiceAgent" << int(TorvaneRoute::Voice);
        // The query is enough here, whereas the voice rows above match by path or fragment.
        QTest::newRow("voice surface") << "https://app.kov.ai/x?surface=voice" << int(TorvaneRoute::Voice);
        QTest::newRow("pricing") << "https://app.kov.ai/pricing.html" << int(TorvaneRoute::Pricing);
        QTest::newRow("pricing view") << "https://app.kov.ai/page.html?view=pricing" << int(TorvaneRoute::Pricing);
        QTest::newRow("support") << "https://app.kov.ai/support.html" << int(TorvaneRoute::Support);
        QTest::newRow("contact") << "https://app.kov.ai/page.html?view=contact" << int(TorvaneRoute::Support);
        QTest::newRow("agent") << "https://app.kov.ai/agent.html" << int(TorvaneRoute::Agent);
        // Both the agent path and the industries view fit this address. The view has to be tested
        // before the path, or the result would be the agent.
        QTest::newRow("first match wins")
            << "https://app.kov.ai/agent.html?view=industries" << int(TorvaneRoute::AgentPacks);
        QTest::newRow("case-sensitive") << "https://app.kov.ai/AGENT.HTML" << -1;
        QTest::newRow("voice path is exact") << "https://app.kov.ai/voice/x" << -1;
        QTest::newRow("unrelated") << "https://example.com/" << -1;
    }
    void routeFor()
    {
        QFETCH(QString, url);
        QFETCH(int, kind);
        const auto route = DesktopBrowserModel::routeFor(QUrl(url));
        QCOMPARE(route ? int(route->kind()) : -1, kind);
    }

    void hostedWorkspaceURL_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        // Scheme, host and port come from the base, while path, query and fragment come from the
        // page. The base's own path, /agent.html here, is dropped.
        QTest::newRow("loopback with port") << "https://app.kov.ai/settings.html?tab=models#top"
                                            << "http://127.0.0.1:8787/agent.html"
                                            << "http://127.0.0.1:8787/settings.html?tab=models#top";
        // The port is replaced even when the base has none; keeping 8443 would point at a port the
        // base never named.
        QTest::newRow("base without port drops the page's port") << "https://app.kov.ai:8443/a?b=c"
                                                                 << "https://www.kov.ai/x"
                                                                 << "https://www.kov.ai/a?b=c";
        // QUrl lower-cases the host when it parses, so the capitals are gone before the hosts are
        // compared.
        QTest::newRow("production host in capitals") << "https://APP.KOV.AI/a"
                                                     << "http://localhost:3000"
                                                     << "http://localhost:3000/a";
        QTest::newRow("other host unchanged") << "https://example.com/a?b"
                                              << "http://127.0.0.1:8787"
                                              << "https://example.com/a?b";
        // The host must match as a whole. This one begins with the production host, so a prefix or
        // substring test would rebase a foreign page.
        QTest::newRow("look-alike host unchanged") << "https://app.kov.ai.example.com/a"
                                                   << "http://127.0.0.1:1"
                                                   << "https://app.kov.ai.example.com/a";
    }
    void hostedWorkspaceURL()
    {
        QFETCH(QString, url);
        QFETCH(QString, base);
        QFETCH(QString, expected);
        QCOMPARE(DesktopBrowserModel::hostedWorkspaceURL(QUrl(url), QUrl(base)).toString(QUrl::FullyEncoded), expected);
    }

    void displayTitle_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("title");
        QTest::newRow("gmail") << "https://mail.google.com/mail/u/0/"
                               << "Gmail";
        QTest::newRow("drive") << "https://drive.google.com/drive/my-drive"
                               << "Google Drive";
        QTest::newRow("www") << "https://www.example.com/page"
                             << "example.com";
        QTest::newRow("every www.") << "https://a.www.example.www.com/"
                                    << "a.example.com";
        QTest::newRow("plain") << "https://news.example.org"
                               << "news.example.org";
        QTest::newRow("only www.") << "https://www./"
                                   << "New tab";
        QTest::newRow("no host") << "about:blank"
                                 << "New tab";
    }
    void displayTitle()
    {
        QFETCH(QString, url);
        QFETCH(QString, title);
        QCOMPARE(DesktopBrowserModel::displayTitle(QUrl(url)), title);
    }

    void normalizedVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("expected"); // empty: none
        // A valid version is one or more groups of digits joined by single dots, and it comes back
        // unchanged. Anything else is refused as a whole, not trimmed: 17.4b does not become 17.4.
        QTest::newRow("digits and dots") << "17.4.1"
                                         << "17.4.1";
        QTest::newRow("single") << "18"
                                << "18";
        QTest::newRow("letter") << "17.4b"
                                << "";
        QTest::newRow("empty part") << "17..1"
                                    << "";
        QTest::newRow("trailing dot") << "17."
                                      << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("space") << "17 .1"
                               << "";
    }
    void normalizedVersion()
    {
        QFETCH(QString, version);
        QFETCH(QString, expected);
        // value_or folds a missing result into an empty string, so one column can hold both
        // outcomes.
        QCOMPARE(BrowserUserAgentPolicy::normalizedVersion(version).value_or(QString()), expected);
        QVERIFY(!BrowserUserAgentPolicy::normalizedVersion(std::nullopt));
    }

    void applicationName()
    {
        using namespace BrowserUserAgentPolicy;
        // The arguments are tried in order, and the first that is present and well formed wins.
        // With both optionals empty, the last one, 12.0, is used.
        QCOMPARE(safariCompatibleApplicationName(std::nullopt, std::nullopt, "12.0"),
                 QStringLiteral("Version/12.0 Safari/605.1.15 TorvaneDesktop/1.0"));
        QCOMPARE(safariCompatibleApplicationName(std::nullopt, QStringLiteral("17.4.1"), "12.0"),
                 QStringLiteral("Version/17.4.1 Safari/605.1.15 TorvaneDesktop/1.0"));
        // Position decides, not the higher number: 16.1 comes first and beats 17.4.1.
        QCOMPARE(safariCompatibleApplicationName(QStringLiteral("16.1"), QStringLiteral("17.4.1"), "12.0"),
                 QStringLiteral("Version/16.1 Safari/605.1.15 TorvaneDesktop/1.0"));
        // 17.a is present but breaks the digits-and-dots rule that normalizedVersion() is tested
        // for, so the choice moves on to 12.0 instead of putting the bad text into the name.
        QCOMPARE(safariCompatibleApplicationName(std::nullopt, QStringLiteral("17.a"), "12.0"),
                 QStringLiteral("Version/12.0 Safari/605.1.15 TorvaneDesktop/1.0"));
        // On this system: no Safari, and the operating system's version.
        QVERIFY(!installedSafariVersion());
        QCOMPARE(safariCompatibleApplicationName(),
                 QStringLiteral("Version/") + operatingSystemVersion()
                     + QStringLiteral(" Safari/605.1.15 TorvaneDesktop/1.0"));
        // The anchors demand exactly two groups of digits, so 12 or 6.1.0 would fail, whatever
        // system the test runs on.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+$")).match(operatingSystemVersion()).hasMatch());
    }

    void majorMinorVersion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The result has two numbers even when the text has one; the absent minor number becomes
        // 0.
        QTest::newRow("debian") << "12"
                                << "12.0";
        // The parts are read as numbers, so the leading zero of 04 is lost.
        QTest::newRow("ubuntu") << "22.04"
                                << "22.4";
        // The first two numbers count; the third and the suffix after it are ignored.
        QTest::newRow("kernel") << "6.1.0-13-amd64"
                                << "6.1";
        // Text without a number gives no result rather than 0.0, so a caller can tell that the
        // version is unknown.
        QTest::newRow("rolling") << "unknown"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void majorMinorVersion()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(BrowserUserAgentPolicy::majorMinorVersion(text).value_or(QString()), expected);
    }
};

QTEST_GUILESS_MAIN(TestTorvaneRoute)
#include "tst_torvaneroute.moc"

#include <QRegularExpression>
