#include "foundation/torvanesettings.h"
#include "host/desktopbrowsermodel.h"
#include "host/webprofile.h"
#include "support/fakeplatform.h"
#include "support/testmain.h"

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QQmlEngine>
#include <QTemporaryDir>

namespace {

// A loopback site that remembers which paths were asked for.
class Site
{
public:
    Site()
    {
        m_server.route(QStringLiteral("/<arg>"), [this](const QString &path) {
            m_hits.append(QLatin1Char('/') + path);
            return QHttpServerResponse(QByteArrayLiteral("text/html"), m_pages.value(path, QByteArrayLiteral(
                "<!doctype html><title>page</title><p>page</p>")));
        });
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }
    void setPage(const QString &path, const QByteArray &html) { m_pages.insert(path, html); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QUrl url(const QString &path) const { return QUrl(base() + path); }
    bool hit(const QString &path) const { return m_hits.contains(path); }
    int port() const { return m_port; }

private:
    QHttpServer m_server;
    QHash<QString, QByteArray> m_pages;
    QStringList m_hits;
    int m_port = 0;
};

// The script's result, waited for.
QString evaluate(WebViewHandle *view, const QString &script)
{
    std::optional<QVariant> result;
    view->runJavaScript(script, [&result](const QVariant &value) { result = value; });
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, 5000))
        return {};
    return result.value_or(QVariant()).toString();
}

} // namespace

// The navigation policy in the real web engine: a trusted page whose links, frames and
// windows try other sites and odd schemes; only what the policy allows happens.
class TestWebViewPolicy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void trustedPageCannotLeadTheMainViewAstray()
    {
        TestSupport::freshSharedSettings(this);
        Site trusted;
        Site other;
        QVERIFY(trusted.port() > 0 && other.port() > 0);
        qputenv("TORVANE_LOCAL_QA", "1");
        qputenv("TORVANE_API_BASE_URL", trusted.base().toUtf8());

        trusted.setPage(QStringLiteral("page.html"), QStringLiteral(
            "<!doctype html><title>Trusted</title>"
            "<a id=other href='%1/other.html'>other</a>"
            "<a id=mail href='mailto:a@example.com?subject=Hi&attach=/etc/passwd'>mail</a>"
            "<a id=tel href='tel:+15550100'>tel</a>"
            "<a id=custom href='slack://open'>custom</a>"
            "<a id=data href='data:text/html,evil'>data</a>"
            "<a id=file href='file:///etc/passwd'>file</a>"
            "<iframe src='/frame.html'></iframe>"
            "<iframe src='%1/frame.html'></iframe>"
            "<iframe src='data:text/html,inner'></iframe>").arg(other.base()).toUtf8());

        QTemporaryDir storage;
        WebProfile profile(storage.filePath(QStringLiteral("data")), storage.filePath(QStringLiteral("cache")));
        QQmlEngine engine;
        WebEngineViewFactory views(&profile);
        views.setQmlEngine(&engine);
        FakeDesktopLauncher launcher;
        FakeMicrophoneAuthorization microphone;
        DesktopBrowserModel model({TorvaneSettings::shared(), &views, &launcher, &microphone});
        WebViewHandle *main = model.webView();

        // The built-in chat page gets through once, with the workspace as its origin.
        model.loadDesktopChat();
        QTRY_COMPARE_WITH_TIMEOUT(evaluate(main, QStringLiteral("document.readyState + ' ' + location.origin")),
                                  QStringLiteral("complete ") + trusted.base(), 20000);
        QCOMPARE(model.title(), QStringLiteral("Kov AI"));

        // A trusted page loads; its trusted frame loads, the other site's frame does not.
        const QUrl page = trusted.url(QStringLiteral("/page.html"));
        model.load(page);
        QTRY_VERIFY_WITH_TIMEOUT(trusted.hit(QStringLiteral("/frame.html")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!main->isLoading(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(model.title(), QStringLiteral("Trusted"), 10000);
        QVERIFY(!other.hit(QStringLiteral("/frame.html")));

        auto click = [main](const char *id) {
            main->runJavaScript(QStringLiteral("document.getElementById('%1').click()").arg(QLatin1String(id)));
        };

        // Another site opens in a new in-app tab; the main view stays.
        click("other");
        QTRY_COMPARE_WITH_TIMEOUT(model.browserTabSessions().size(), size_t(2), 10000);
        QCOMPARE(model.activeRoute(), TorvaneRoute::browserWorkspace());
        QCOMPARE(model.browserTabSessions().back()->requestedURL, other.url(QStringLiteral("/other.html")));
        QTRY_VERIFY_WITH_TIMEOUT(other.hit(QStringLiteral("/other.html")), 20000);
        QCOMPARE(main->url(), page);

        // Mail and phone go to the desktop in their reduced form; nothing else does.
        click("mail");
        click("tel");
        QTRY_COMPARE_WITH_TIMEOUT(launcher.opened.size(), 2, 10000);
        QCOMPARE(launcher.opened.at(0), QUrl(QStringLiteral("mailto:a@example.com?subject=Hi")));
        QCOMPARE(launcher.opened.at(1), QUrl(QStringLiteral("tel:+15550100")));
        click("custom");
        click("data");
        click("file");
        QTest::qWait(500);
        QCOMPARE(launcher.opened.size(), 2);
        QCOMPARE(main->url(), page);
        QCOMPARE(model.browserTabSessions().size(), size_t(2));

        // A window the page opens onto a trusted page replaces the main view's page.
        main->runJavaScript(QStringLiteral("window.open('/popup.html')"));
        QTRY_VERIFY_WITH_TIMEOUT(trusted.hit(QStringLiteral("/popup.html")), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(main->url(), trusted.url(QStringLiteral("/popup.html")), 10000);
        QCOMPARE(model.browserTabSessions().size(), size_t(2));

        qunsetenv("TORVANE_LOCAL_QA");
        qunsetenv("TORVANE_API_BASE_URL");
    }
};

KOV_TEST_MAIN(TestWebViewPolicy)
#include "tst_webviewpolicy.moc"
