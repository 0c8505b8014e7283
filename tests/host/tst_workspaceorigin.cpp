/*
 * Checks how an address is reduced to an origin of scheme, host and port, which origins count as
 * trusted, and what happens to a navigation depending on its address and frame. The table-driven
 * slots get their rows from the matching _data slot, which QTest runs first. The list built by
 * trustedWorkspaceOrigins links the parts: trustedList checks its content and order, then the
 * disposition and host tests pass it on as the set to match against. Production hosts come from
 * the runtime instead of being spelled out, so the rows follow whatever is configured there.
 */
#include "support/testmain.h"

#include "foundation/torvaneruntime.h"
#include "host/workspaceorigin.h"

using D = PrivilegedWorkspaceNavigationDisposition;
using OptBool = std::optional<bool>;
// QTest moves column values through the meta-type system; these declarations let the optional and
// the enum travel that way in the disposition table.
Q_DECLARE_METATYPE(OptBool)
Q_DECLARE_METATYPE(PrivilegedWorkspaceNavigationDisposition)

namespace {
// Takes the first configured host, so the list must not be empty. productionOrigins() expects the
// same host at the front of the origin list, so the order of the two lists is tied.
QString prodHost()
{
    return TorvaneRuntime::productionHosts().first();
}
} // namespace

class TestWorkspaceOrigin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fromUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("origin"); // empty: none
        // Scheme and host end up in lower case, path and query are dropped, and the missing port
        // is filled in as 443.
        QTest::newRow("https default port") << "https://Example.COM/a?b"
                                            << "https://example.com:443";
        QTest::newRow("https explicit 443 equals default") << "https://example.com:443/"
                                                           << "https://example.com:443";
        QTest::newRow("https port 80 differs") << "https://example.com:80"
                                               << "https://example.com:80";
        QTest::newRow("http default") << "http://localhost/x"
                                      << "http://localhost:80";
        QTest::newRow("http with port") << "http://127.0.0.1:8787"
                                        << "http://127.0.0.1:8787";
        QTest::newRow("upper-case scheme") << "HTTPS://example.com"
                                           << "https://example.com:443";
        // The host is held without its brackets, so toString() gives text for comparing, not an
        // address that can be parsed again.
        QTest::newRow("ipv6 loopback") << "http://[::1]:3000/"
                                       << "http://::1:3000";
        QTest::newRow("user name") << "https://me@example.com"
                                   << "";
        // The bare @ is enough to refuse the address. A check that only asked whether the user
        // name is empty would accept this row.
        QTest::newRow("empty user name") << "https://@example.com"
                                         << "";
        QTest::newRow("password only") << "https://:pw@example.com"
                                       << "";
        QTest::newRow("ftp") << "ftp://example.com"
                             << "";
        QTest::newRow("data") << "data:text/html,hi"
                              << "";
        QTest::newRow("no host") << "https:///path"
                                 << "";
        QTest::newRow("relative") << "/agent.html"
                                  << "";
    }
    void fromUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, origin);
        const auto o = WorkspaceOrigin::fromUrl(QUrl(url));
        // A missing origin is turned into a null string, which QString compares as equal to the
        // empty text in the column.
        QCOMPARE(o ? o->toString() : QString(), origin);
    }

    void makePorts()
    {
        // 65535 is the highest port, so 65536 gives no origin. Neither does -1, which is what
        // QUrl::port() returns when an address names no port. Zero stands for the scheme's
        // default, so http with 0 becomes 80.
        QVERIFY(!WorkspaceOrigin::make(QStringLiteral("https"), QStringLiteral("a"), 65536));
        QVERIFY(!WorkspaceOrigin::make(QStringLiteral("https"), QStringLiteral("a"), -1));
        QCOMPARE(WorkspaceOrigin::make(QStringLiteral("http"), QStringLiteral("a"), 0)->port, 80);
        QVERIFY(!WorkspaceOrigin::make(std::nullopt, QStringLiteral("a"), 1));
        QVERIFY(!WorkspaceOrigin::make(QStringLiteral("https"), QString(), 1));
    }

    void trustedList_data()
    {
        // The column holds a plain string, so absence needs a marker of its own; trustedList()
        // turns "-" into nullopt.
        QTest::addColumn<QString>("override"); // "-" for none
        QTest::addColumn<bool>("localQA");
        QTest::addColumn<QString>("extra"); // empty: only production origins
        QTest::newRow("no override") << "-" << true << "";
        // The same override is accepted in the next row; only the localQA flag differs.
        QTest::newRow("override outside QA ignored") << "http://localhost:8787" << false << "";
        QTest::newRow("loopback http with port") << "http://localhost:8787" << true << "http://localhost:8787";
        // Only the origin of the override is added, so /api is gone from the expected text.
        QTest::newRow("127.0.0.1") << "http://127.0.0.1:9000/api" << true << "http://127.0.0.1:9000";
        // An https override may name any host, while plain http is limited to loopback, as the
        // next row shows with the same host.
        QTest::newRow("https anywhere") << "https://staging.example.com" << true << "https://staging.example.com:443";
        QTest::newRow("http non-loopback") << "http://staging.example.com" << true << "";
        QTest::newRow("unparsable") << "http://exa mple" << true << "";
        QTest::newRow("with user") << "http://me@localhost:1" << true << "";
    }
    void trustedList()
    {
        QFETCH(QString, override);
        QFETCH(bool, localQA);
        QFETCH(QString, extra);
        const auto list = WorkspaceOrigins::trustedWorkspaceOrigins(
            override == QLatin1String("-") ? std::nullopt : std::optional<QString>(override), localQA);
        QCOMPARE(list.mid(0, 3), WorkspaceOrigins::productionWorkspaceOrigins());
        QCOMPARE(list.size(), extra.isEmpty() ? 3 : 4);
        if (!extra.isEmpty())
            QCOMPARE(list.last().toString(), extra);
    }

    // The count of three is also written into trustedList(), so adding a production host means
    // changing both tests.
    void productionOrigins()
    {
        const auto &list = WorkspaceOrigins::productionWorkspaceOrigins();
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.first().host, prodHost());
        for (const auto &o : list) {
            QCOMPARE(o.scheme, QStringLiteral("https"));
            QCOMPARE(o.port, 443);
        }
    }

    void disposition_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<OptBool>("mainFrame");
        QTest::addColumn<D>("expected");
        const QString trusted = "https://" + prodHost() + "/agent.html";
        // The optional has three states: true for the main frame, false for a subframe, and empty
        // for a navigation that asks for a new window.
        const OptBool main(true), sub(false), window;
        struct Row
        {
            const char *name;
            QString url;
            D main, window, sub;
        };
        // Only an exact trusted origin loads in the main view, and it does so from every kind of
        // frame. Other web addresses, including the production host over http or with a user name,
        // open a tab, but are ignored in a subframe. The mail and phone schemes go outside under
        // the same subframe limit, and the remaining rows are ignored everywhere.
        const Row rows[] = {
            {"trusted https", trusted, D::loadInMainView, D::loadInMainView, D::loadInMainView},
            {"trusted with user", "https://x@" + prodHost() + "/", D::openInAppTab, D::openInAppTab, D::ignore},
            {"untrusted https", "https://example.com/", D::openInAppTab, D::openInAppTab, D::ignore},
            {"untrusted http", "http://example.com/", D::openInAppTab, D::openInAppTab, D::ignore},
            {"http on production host", "http://" + prodHost() + "/", D::openInAppTab, D::openInAppTab, D::ignore},
            {"mailto", "mailto:a@b.c", D::openExternally, D::openExternally, D::ignore},
            {"tel", "tel:+15551234", D::openExternally, D::openExternally, D::ignore},
            {"TEL upper", "TEL:+15551234", D::openExternally, D::openExternally, D::ignore},
            {"about", "about:blank", D::ignore, D::ignore, D::ignore},
            {"data", "data:text/html,x", D::ignore, D::ignore, D::ignore},
            {"javascript", "javascript:alert(1)", D::ignore, D::ignore, D::ignore},
            {"blob", "blob:https://" + prodHost() + "/uuid", D::ignore, D::ignore, D::ignore},
            {"file", "file:///etc/passwd", D::ignore, D::ignore, D::ignore},
            {"torvane", "torvane://home", D::ignore, D::ignore, D::ignore},
            {"no scheme", "agent.html", D::ignore, D::ignore, D::ignore},
        };
        // Each row becomes three cases, so the 15 rows give 45, named like "mailto / subframe".
        for (const Row &r : rows) {
            QTest::addRow("%s / main", r.name) << r.url << main << r.main;
            QTest::addRow("%s / new window", r.name) << r.url << window << r.window;
            QTest::addRow("%s / subframe", r.name) << r.url << sub << r.sub;
        }
    }
    void disposition()
    {
        QFETCH(QString, url);
        QFETCH(OptBool, mainFrame);
        QFETCH(D, expected);
        // With no override and QA off, the trusted list is exactly the production origins.
        const auto trusted = WorkspaceOrigins::trustedWorkspaceOrigins(std::nullopt, false);
        QCOMPARE(WorkspaceOrigins::privilegedNavigationDisposition(QUrl(url), mainFrame, trusted), expected);
    }

    void loopbackHosts_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("loopback");
        QTest::newRow("localhost") << "LocalHost" << true;
        QTest::newRow("v4") << "127.0.0.1" << true;
        QTest::newRow("v6 bracketed") << "[::1]" << true;
        QTest::newRow("v6") << "::1" << true;
        QTest::newRow("other v4 loopback") << "127.0.0.2" << false;
        // The whole host has to match; beginning with "localhost" is not enough.
        QTest::newRow("suffix") << "localhost.example.com" << false;
    }
    void loopbackHosts()
    {
        QFETCH(QString, host);
        QFETCH(bool, loopback);
        QCOMPARE(WorkspaceOrigins::isLoopbackWorkspaceHost(host), loopback);
    }

    // Only a host is passed in, and its case does not matter. A match here says less than a
    // trusted origin does: the disposition table sends plain http on this same host to a tab.
    void workspaceHostIgnoresSchemeAndPort()
    {
        const auto trusted = WorkspaceOrigins::trustedWorkspaceOrigins(std::nullopt, false);
        QVERIFY(WorkspaceOrigins::isWorkspaceHost(prodHost().toUpper(), trusted));
        QVERIFY(!WorkspaceOrigins::isWorkspaceHost(QStringLiteral("example.com"), trusted));
    }
};

QTEST_GUILESS_MAIN(TestWorkspaceOrigin)
#include "tst_workspaceorigin.moc"
