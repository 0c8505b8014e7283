#include "browsing/managedliveview.h"

#include <QtTest>

// Which addresses a live view may load, and the workflow's browser-control address.
class TestManagedLiveView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void workflowIdentifier_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("expected"); // empty: refused
        QTest::newRow("plain") << "run_42-a"
                               << "run_42-a";
        QTest::newRow("blanks and a line break around") << "  wf-9 \n"
                                                        << "wf-9";
        QTest::newRow("180 characters") << QString(180, QLatin1Char('a')) << QString(180, QLatin1Char('a'));
        QTest::newRow("181 characters") << QString(181, QLatin1Char('a')) << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blank") << " \t "
                               << "";
        QTest::newRow("dot") << "run.1"
                             << "";
        QTest::newRow("inner blank") << "run 1"
                                     << "";
        QTest::newRow("slash") << "../x"
                               << "";
        QTest::newRow("non-ASCII letter") << QStringLiteral("runé") << "";
        QTest::newRow("percent") << "run%2F"
                                 << "";
    }
    void workflowIdentifier()
    {
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        const auto reference = ManagedBrowserWorkflowReference::make(raw);
        QCOMPARE(reference ? reference->id() : QString(), expected);
    }

    void controlURL_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected"); // empty: none
        QTest::newRow("port, path and query replaced")
            << "https://runner.example:8443/agent.html?x=1#f"
            << "https://runner.example:8443/api/platform/workflows/wf-1/browser-control";
        QTest::newRow("plain http") << "http://127.0.0.1:8787"
                                    << "http://127.0.0.1:8787/api/platform/workflows/wf-1/browser-control";
        QTest::newRow("upper-case scheme") << "HTTPS://app.kov.ai/"
                                           << "https://app.kov.ai/api/platform/workflows/wf-1/browser-control";
        QTest::newRow("ftp") << "ftp://app.kov.ai/"
                             << "";
        QTest::newRow("no host") << "https:///path"
                                 << "";
        QTest::newRow("user name") << "https://me@app.kov.ai/"
                                   << "";
        QTest::newRow("password") << "https://me:secret@app.kov.ai/"
                                  << "";
    }
    void controlURL()
    {
        QFETCH(QString, base);
        QFETCH(QString, expected);
        const auto url = ManagedBrowserWorkflowReference::make(QStringLiteral("wf-1"))->controlURL(QUrl(base));
        QCOMPARE(url ? url->toString(QUrl::FullyEncoded) : QString(), expected);
    }

    void browserbase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("accepted");
        const QString domain = QStringLiteral("viewer.test");
        QTest::newRow("domain") << "https://viewer.test/devtools/x?y=1#z" << domain << true;
        QTest::newRow("deep subdomain") << "https://a.b.viewer.test/live" << domain << true;
        QTest::newRow("upper-case host") << "https://WWW.Viewer.TEST/live" << domain << true;
        QTest::newRow("domain configured in capitals") << "https://www.viewer.test/live"
                                                       << "Viewer.Test" << true;
        QTest::newRow("explicit port") << "https://viewer.test:444/live" << domain << true;
        QTest::newRow("plain http") << "http://www.viewer.test/live" << domain << false;
        QTest::newRow("glued onto another word") << "https://evilviewer.test/live" << domain << false;
        QTest::newRow("trailing dot") << "https://viewer.test./live" << domain << false;
        QTest::newRow("user name in front") << "https://user@www.viewer.test/live" << domain << false;
        QTest::newRow("domain as a subdomain elsewhere") << "https://viewer.test.evil.test/" << domain << false;
        QTest::newRow("another domain than the one given") << "https://www.browserbase.com/live" << domain << false;
        QTest::newRow("no domain given accepts nothing") << "https://www.viewer.test/live"
                                                         << "" << false;
        QTest::newRow("not a URL") << "https://bad host/" << domain << false;
        QTest::newRow("empty") << "" << domain << false;
    }
    void browserbase()
    {
        QFETCH(QString, text);
        QFETCH(QString, domain);
        QFETCH(bool, accepted);
        QCOMPARE(ManagedLiveViewURLValidator::browserbaseURL(text, domain).has_value(), accepted);
        QVERIFY(!ManagedLiveViewURLValidator::browserbaseURL(std::nullopt, domain));
    }

    void runner_data()
    {
        const QString uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
        const QString path = QStringLiteral("/v1/sessions/") + uuid + QStringLiteral("/control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same origin") << "https://run.kov.ai" + path << "https://run.kov.ai/api/x?y" << true;
        QTest::newRow("explicit 443 against none") << "https://run.kov.ai:443" + path << "https://run.kov.ai" << true;
        QTest::newRow("upper-case UUID") << "https://run.kov.ai"
                + path.toUpper().replace("/V1/SESSIONS/", "/v1/sessions/").replace("/CONTROL", "/control")
                                         << "https://run.kov.ai" << true;
        QTest::newRow("nil UUID") << "https://run.kov.ai/v1/sessions/00000000-0000-0000-0000-000000000000/control"
                                  << "https://run.kov.ai" << true;
        QTest::newRow("http base of the same host") << "https://run.kov.ai" + path << "http://run.kov.ai" << false;
        QTest::newRow("other port") << "https://run.kov.ai:8443" + path << "https://run.kov.ai" << false;
        QTest::newRow("other host") << "https://other.kov.ai" + path << "https://run.kov.ai" << false;
        QTest::newRow("query") << "https://run.kov.ai" + path + "?a=1"
                               << "https://run.kov.ai" << false;
        QTest::newRow("bare question mark") << "https://run.kov.ai" + path + "?"
                                            << "https://run.kov.ai" << false;
        QTest::newRow("fragment") << "https://run.kov.ai" + path + "#x"
                                  << "https://run.kov.ai" << false;
        QTest::newRow("trailing slash") << "https://run.kov.ai" + path + "/"
                                        << "https://run.kov.ai" << false;
        QTest::newRow("prefix and suffix alone") << "https://run.kov.ai/v1/sessions/control"
                                                 << "https://run.kov.ai" << false;
        QTest::newRow("hyphens misplaced")
            << "https://run.kov.ai/v1/sessions/0f8fad5bd-9cb-469f-a165-70867728950e/control"
            << "https://run.kov.ai" << false;
        QTest::newRow("letter beyond f")
            << "https://run.kov.ai/v1/sessions/0f8fad5b-d9cb-469f-a165-70867728950g/control"
            << "https://run.kov.ai" << false;
        QTest::newRow("user name") << "https://me@run.kov.ai" + path << "https://run.kov.ai" << false;
        QTest::newRow("base with user name") << "https://run.kov.ai" + path << "https://me@run.kov.ai" << false;
    }
    void runner()
    {
        QFETCH(QString, text);
        QFETCH(QString, base);
        QFETCH(bool, accepted);
        QCOMPARE(ManagedLiveViewURLValidator::browserRunnerURL(text, QUrl(base)).has_value(), accepted);
    }

    void isAllowed()
    {
        const QString domain = QStringLiteral("viewer.test");
        const QUrl provider(QStringLiteral("https://www.viewer.test/live/1"));
        const QUrl runner(
            QStringLiteral("https://run.kov.ai/v1/sessions/0f8fad5b-d9cb-469f-a165-70867728950e/control"));
        const QUrl base(QStringLiteral("https://run.kov.ai/agent.html"));
        QVERIFY(ManagedLiveViewURLValidator::isAllowed(provider, std::nullopt, domain));
        QVERIFY(!ManagedLiveViewURLValidator::isAllowed(runner, std::nullopt, domain));
        QVERIFY(ManagedLiveViewURLValidator::isAllowed(provider, base, domain));
        QVERIFY(ManagedLiveViewURLValidator::isAllowed(runner, base, domain));
        QVERIFY(!ManagedLiveViewURLValidator::isAllowed(QUrl(QStringLiteral("https://example.com/")), base, domain));
        // Runner pages do not depend on the provider's domain.
        QVERIFY(ManagedLiveViewURLValidator::isAllowed(runner, base, QString()));
        QVERIFY(!ManagedLiveViewURLValidator::isAllowed(provider, base, QStringLiteral("other.test")));
    }
};

QTEST_GUILESS_MAIN(TestManagedLiveView)
#include "tst_managedliveview.moc"
