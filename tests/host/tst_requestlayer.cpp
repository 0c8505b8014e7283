/*
 * Checks AuthenticatedRequestLayer in two stages: first its static rules for URLs, cookies and
 * Origin as plain data tables, then whole requests over loopback HTTP against a scripted
 * Standin::Service. For each row init() starts a fresh service and puts its address in
 * TORVANE_API_BASE_URL, so that a relative path given to Client::perform() reaches that service. A
 * network test scripts the reply, performs the request, lets the event loop run inside a QTRY
 * macro, and then compares the Outcome with the requests the service recorded. The order matters:
 * scripts, cookies and environment must be in place before perform(). Generation changes stand for
 * a change of account, after which a request must end without calling its completion.
 */
#include "support/testmain.h"

#include "foundation/torvaneruntime.h"
#include "host/cookiemirror.h"
#include "host/requestlayer.h"
#include "standinservice.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <memory>

using namespace std::chrono_literals;
using Standin::ScriptedReply;
using Fields = QList<std::pair<QString, QString>>;
// Lets a table column hold a header list in a QVariant. The alias keeps the comma of the pair type
// out of the macro argument.
Q_DECLARE_METATYPE(Fields)

namespace {

// In milliseconds. A QTRY macro returns as soon as its condition holds, so only a failing test
// spends the full 15 s.
constexpr int Patience = 15000; // generous bound for QTRY; nothing here is timed

// Expected URLs are built from the first production host, so the list must not be empty: first()
// has no fallback.
QString prod()
{
    return TorvaneRuntime::productionHosts().first();
}

// The expiry a day ahead makes this a persistent cookie that cannot lapse during a run; without a
// date QNetworkCookie treats it as a session cookie.
QNetworkCookie cookie(const QByteArray &name, const QByteArray &value, const QString &domain,
                      const QString &path = QStringLiteral("/"), bool secure = false)
{
    QNetworkCookie c(name, value);
    c.setDomain(domain);
    c.setPath(path);
    c.setSecure(secure);
    c.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
    return c;
}

// Shared by a test and the completion it handed over. The counter tells a missing completion (0)
// from a repeated one (2 or more), which the result alone could not.
struct Outcome
{
    int calls = 0;
    std::optional<DesktopAPIResult> result;
    // Starts as true, so it says something only once calls has reached 1.
    bool onGuiThread = true;
};

// Message for QVERIFY2. It reads error() only from a result that has failed, and gives an empty
// text for a success or for a request not yet answered.
QString failureText(const Outcome &outcome)
{
    if (!outcome.result || outcome.result->isSuccess())
        return {};
    return outcome.result->error().description();
}

// One client: a mirror in a temporary folder and a layer over it, with a settable
// generation and web URL.
struct Client
{
    // With a folder given, a second client can open the same cookies later; without one the
    // client's own temporary folder is used. The initialiser reads dir, which works because dir is
    // declared before mirror.
    explicit Client(const QString &folder = {})
        : mirror(folder.isEmpty() ? dir.path() : folder)
    {
        // The layer gets functions, not values, so a test can assign generation while a request is
        // under way and the layer sees the new value at its next look. They capture this, so the
        // Client must stay where it was built.
        layer = std::make_unique<AuthenticatedRequestLayer>(
            AuthenticatedRequestLayer::Context{[this] { return generation; }, [this] { return webURL; }}, &mirror);
    }

    // Starts a request and returns at once with a record that the completion fills in later.
    std::shared_ptr<Outcome> perform(const QString &path, const QString &method = QStringLiteral("GET"),
                                     const std::optional<QByteArray> &body = std::nullopt,
                                     const DesktopAPIHeaders &headers = {})
    {
        // The completion holds its own reference, so a call that comes after the test has let go
        // of the record still writes to live memory.
        auto outcome = std::make_shared<Outcome>();
        layer->perform(path, method, body, headers, [outcome](const DesktopAPIResult &result) {
            ++outcome->calls;
            outcome->result = result;
            outcome->onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        });
        return outcome;
    }

    // Compares the name alone, not domain or path, so tests that rely on it give their cookies
    // distinct names.
    bool hasCookie(const QByteArray &name) const
    {
        const auto all = mirror.allCookies();
        return std::any_of(all.begin(), all.end(), [&](const QNetworkCookie &c) { return c.name() == name; });
    }

    // The order of these members is needed. They are destroyed in reverse, so the layer goes
    // before the mirror it points to, and the mirror before the folder it was given.
    QTemporaryDir dir;
    // Only equality counts: assigning any other UUID plays the part of a change of account.
    QUuid generation = QUuid::createUuid();
    // The tests leave this empty, so relative paths resolve against TORVANE_API_BASE_URL.
    QUrl webURL;
    SessionCookieMirror mirror;
    std::unique_ptr<AuthenticatedRequestLayer> layer;
};

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. init() and cleanup() run around each row, so no row sees another's requests, scripts
// or environment.
class TestRequestLayer : public QObject
{
    Q_OBJECT

    std::unique_ptr<Standin::Service> m_service;
    // Serves both as the prefix of test URLs and as the expected Origin value, so it must be
    // scheme, host and port without a trailing slash. It changes with each init().
    QString m_base;

    QString url(const QString &path) const { return m_base + path; }

private Q_SLOTS:
    void initTestCase() { TestSupport::prepareEnvironment(); }

    void init()
    {
        // A value inherited from the shell would otherwise reach the tests;
        // redirectToTrustedOriginIsFollowed() sets the variable itself.
        qunsetenv("TORVANE_LOCAL_QA");
        m_service = std::make_unique<Standin::Service>();
        // listen() returns the port, and 0 means it failed. A failure here stops the row before
        // its test function runs.
        QVERIFY(m_service->listen() != 0);
        m_base = m_service->baseUrl().toString();
        // Any override that parses is the base of every request.
        qputenv("TORVANE_API_BASE_URL", m_base.toUtf8());
    }

    // Also runs after a failed test, so tests may overwrite both variables without restoring them.
    void cleanup()
    {
        m_service.reset();
        qunsetenv("TORVANE_API_BASE_URL");
        qunsetenv("TORVANE_LOCAL_QA");
    }

    // ---- rules without a network ----

    void requestURL_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("override"); // "-": none
        QTest::addColumn<QString>("webURL");
        QTest::addColumn<QString>("expected"); // empty: invalidURL
        // The base expected when there is neither an override nor a page that may be used.
        const QString p = QStringLiteral("https://") + prod();
        QTest::newRow("production page base") << "/api/auth/session"
                                              << "-"
                                              << "" << p + "/api/auth/session";
        QTest::newRow("query kept") << "/api/agent/state?surface=desktop"
                                    << "-"
                                    << "" << p + "/api/agent/state?surface=desktop";
        // The base path is the root, so "api/x" and "/api/x" give the same URL.
        QTest::newRow("relative reference") << "api/x"
                                            << "-"
                                            << "" << p + "/api/x";
        // Only the origin of the page survives: resolving "/api/a" replaces both "/agent.html" and
        // "?x=1".
        QTest::newRow("trusted page is the base") << "/api/a"
                                                  << "-" << p + "/agent.html?x=1" << p + "/api/a";
        QTest::newRow("loopback page trusted in QA") << "/api/a"
                                                     << "-"
                                                     << "http://localhost:8787/agent.html"
                                                     << "http://localhost:8787/api/a";
        // A page outside the list is no error; the production host takes its place.
        QTest::newRow("untrusted page ignored") << "/api/a"
                                                << "-"
                                                << "https://evil.example/agent.html" << p + "/api/a";
        // The override comes before even a trusted page. Its "/base/" disappears because a path
        // with a leading slash is resolved from the root of the host.
        QTest::newRow("override wins") << "/api/a"
                                       << "http://127.0.0.1:9/base/" << p + "/agent.html"
                                       << "http://127.0.0.1:9/api/a";
        // A bad override fails the request outright and does not fall back to the page or to
        // production, unlike in workspaceAPIBaseURL().
        QTest::newRow("override ftp") << "/api/a"
                                      << "ftp://127.0.0.1/"
                                      << ""
                                      << "";
        // QUrl lower-cases a scheme while parsing, so this refusal means the text is examined as
        // it was written. workspaceAPIBaseURL() accepts the same spelling.
        QTest::newRow("override scheme in capitals") << "/api/a"
                                                     << "HTTP://127.0.0.1:9"
                                                     << ""
                                                     << "";
        // Without "//" this parses as a URL with scheme "localhost" and path "8787", so the scheme
        // is neither http nor https.
        QTest::newRow("override without scheme") << "/api/a"
                                                 << "localhost:8787"
                                                 << ""
                                                 << "";
        // A path that is itself an http or https URL is used as it stands. The trusted list
        // concerns only the choice of a base, and other.example is not in it.
        QTest::newRow("absolute https path") << "https://other.example/x?y=1"
                                             << "-"
                                             << ""
                                             << "https://other.example/x?y=1";
        QTest::newRow("absolute path beats override") << "http://localhost:5/x"
                                                      << "http://127.0.0.1:9"
                                                      << ""
                                                      << "http://localhost:5/x";
        QTest::newRow("absolute ftp path") << "ftp://other.example/x"
                                           << "-"
                                           << ""
                                           << "";
        // The rule on the spelling of the scheme holds for paths as well as for overrides.
        QTest::newRow("path scheme in capitals") << "HTTPS://other.example/x"
                                                 << "-"
                                                 << ""
                                                 << "";
        QTest::newRow("mailto path") << "mailto:someone@example.com"
                                     << "-"
                                     << ""
                                     << "";
        // "%zz" is no percent escape. A tolerant QUrl parse would repair the text, so an empty
        // result shows that the path is parsed strictly.
        QTest::newRow("unparsable path") << "/api/a b%zz"
                                         << "-"
                                         << ""
                                         << "";
    }
    void requestURL()
    {
        QFETCH(QString, path);
        QFETCH(QString, override);
        QFETCH(QString, webURL);
        QFETCH(QString, expected);
        auto trusted = WorkspaceOrigins::productionWorkspaceOrigins();
        // Stands in for a local service added to the trusted origins. The dereference relies on
        // make() accepting these literal parts.
        trusted.append(*WorkspaceOrigin::make(QStringLiteral("http"), QStringLiteral("localhost"), 8787));
        const auto url = AuthenticatedRequestLayer::requestURL(
            path, override == QLatin1String("-") ? std::nullopt : std::optional<QString>(override), QUrl(webURL),
            trusted);
        // A missing URL becomes an empty string, which is how the table writes invalidURL.
        QCOMPARE(url ? url->toString() : QString(), expected);
    }

    void workspaceAPIBaseURL_data()
    {
        QTest::addColumn<QString>("environment"); // "-": none
        QTest::addColumn<QString>("webURL"); // "-": none
        QTest::addColumn<QString>("expected");
        // The fallback for rows in which neither value can be used. productionAgentPage() pins its
        // exact text separately.
        const QString agent = AuthenticatedRequestLayer::productionAgentPageURL().toString();
        const QString page = QStringLiteral("https://") + prod() + QStringLiteral("/agent.html?thread=1");
        QTest::newRow("loopback override") << "http://127.0.0.1:8787"
                                           << "-"
                                           << "http://127.0.0.1:8787";
        // QUrl has lower-cased the scheme by the time of the comparison, so capitals pass here
        // although requestURL() refuses them.
        QTest::newRow("scheme in capitals accepted") << "HTTPS://staging.example"
                                                     << "-"
                                                     << "https://staging.example";
        QTest::newRow("override with user") << "http://me@127.0.0.1:8787"
                                            << "-" << agent;
        // An "@" with nothing before it counts as user information too, so asking whether the user
        // name is empty would not be enough to refuse it.
        QTest::newRow("override with empty user") << "http://@127.0.0.1:8787"
                                                  << "-" << agent;
        QTest::newRow("override ftp") << "ftp://127.0.0.1"
                                      << "-" << agent;
        // The scheme is fine but there is no host to send to, so the value is passed over.
        QTest::newRow("override without host") << "http:///x"
                                               << "-" << agent;
        // A refused override falls through to the next candidate, the page, and only then to the
        // production agent page. The page comes back whole, with path and query, not cut down to
        // its origin.
        QTest::newRow("bad override, trusted page") << "ftp://x" << page << page;
        QTest::newRow("trusted page") << "-" << page << page;
        QTest::newRow("untrusted page") << "-"
                                        << "https://evil.example/" << agent;
        QTest::newRow("nothing") << "-"
                                 << "-" << agent;
    }
    void workspaceAPIBaseURL()
    {
        QFETCH(QString, environment);
        QFETCH(QString, webURL);
        QFETCH(QString, expected);
        const QUrl url = AuthenticatedRequestLayer::workspaceAPIBaseURL(
            environment == QLatin1String("-") ? std::nullopt : std::optional<QString>(environment),
            webURL == QLatin1String("-") ? std::nullopt : std::optional<QUrl>(QUrl(webURL)));
        QCOMPARE(url.toString(), expected);
    }

    void productionAgentPage()
    {
        // Spelled out as text because workspaceAPIBaseURL_data() takes its fallback from this same
        // function and would not notice if the value changed.
        QCOMPARE(AuthenticatedRequestLayer::productionAgentPageURL().toString(),
                 QStringLiteral("https://") + prod() + QStringLiteral("/agent.html?source=mac_app"));
    }

    void cookieAppliesTo_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("secure");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("applies");
        // The rows call cookieAppliesTo() directly, so the domain reaches it just as written, with
        // or without a leading dot.
        QTest::newRow("host-only, same host") << "kov.ai"
                                              << "/" << false << "https://kov.ai/x" << true;
        QTest::newRow("dot domain, bare host") << ".kov.ai"
                                               << "/" << false << "https://kov.ai/x" << true;
        QTest::newRow("dot domain, subdomain") << ".kov.ai"
                                               << "/" << false << "https://app.kov.ai/x" << true;
        // A domain without a leading dot covers subdomains as well, so "kov.ai" and ".kov.ai"
        // behave alike here.
        QTest::newRow("plain domain, subdomain") << "kov.ai"
                                                 << "/" << false << "https://a.b.kov.ai/" << true;
        // The host ends in "kov.ai" but not in ".kov.ai": a suffix counts only when it begins at a
        // dot.
        QTest::newRow("same letters, no dot") << ".kov.ai"
                                              << "/" << false << "https://evilkov.ai/" << false;
        // The domain must match at the end of the host; standing at its start is not enough.
        QTest::newRow("other host") << "kov.ai"
                                    << "/" << false << "https://kov.ai.evil.example/" << false;
        QTest::newRow("host case") << ".Kov.AI"
                                   << "/" << false << "https://APP.kov.ai/" << true;
        // The final dot of a fully qualified name is left out of the comparison.
        QTest::newRow("trailing dot") << "kov.ai."
                                      << "/" << false << "https://kov.ai/" << true;
        QTest::newRow("path prefix") << "kov.ai"
                                     << "/api" << false << "https://kov.ai/api/auth" << true;
        // The path is compared by characters, not by segments: "/apis" starts with "/api", so the
        // cookie applies.
        QTest::newRow("plain text prefix") << "kov.ai"
                                           << "/api" << false << "https://kov.ai/apis" << true;
        QTest::newRow("path not a prefix") << "kov.ai"
                                           << "/api" << false << "https://kov.ai/ap" << false;
        // An empty cookie path restricts nothing.
        QTest::newRow("empty cookie path") << "kov.ai"
                                           << "" << false << "https://kov.ai/x" << true;
        // The path of this URL is empty and has to count as "/", or the cookie path "/" would not
        // be a prefix of it.
        QTest::newRow("URL without path") << "kov.ai"
                                          << "/" << false << "https://kov.ai" << true;
        QTest::newRow("secure over https") << "kov.ai"
                                           << "/" << true << "https://kov.ai/" << true;
        // Loopback gets no exception: a secure cookie needs https even on 127.0.0.1.
        QTest::newRow("secure over http") << "127.0.0.1"
                                          << "/" << true << "http://127.0.0.1:8787/" << false;
        QTest::newRow("plain over http") << "127.0.0.1"
                                         << "/" << false << "http://127.0.0.1:8787/" << true;
        QTest::newRow("no host") << "kov.ai"
                                 << "/" << false << "file:///tmp/x" << false;
    }
    void cookieAppliesTo()
    {
        QFETCH(QString, domain);
        QFETCH(QString, path);
        QFETCH(bool, secure);
        QFETCH(QString, url);
        QFETCH(bool, applies);
        // Name and value play no part in the decision, so fixed ones do.
        QNetworkCookie c("n", "v");
        c.setDomain(domain);
        c.setPath(path);
        c.setSecure(secure);
        QCOMPARE(AuthenticatedRequestLayer::cookieAppliesTo(c, QUrl(url)), applies);
    }

    void originHeader_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("origin");
        QTest::newRow("https without port") << "https://app.kov.ai/agent.html?x"
                                            << "https://app.kov.ai";
        QTest::newRow("http without port") << "http://localhost/api"
                                           << "http://localhost";
        QTest::newRow("loopback with port") << "http://127.0.0.1:8787/api"
                                            << "http://127.0.0.1:8787";
        // The port is written whenever the URL states it, even the default one: ":443" stays,
        // while the first row, without a port, gets none.
        QTest::newRow("default port stated") << "https://app.kov.ai:443/x"
                                             << "https://app.kov.ai:443";
        // QUrl::host() gives an IPv6 address without its brackets, so they have to be put back, or
        // the port could not be told from the address.
        QTest::newRow("ipv6") << "http://[::1]:3000/x"
                              << "http://[::1]:3000";
        QTest::newRow("host lower-cased") << "https://APP.Kov.AI/x"
                                          << "https://app.kov.ai";
        // Without a host there is no origin to name, and the value is empty.
        QTest::newRow("no host") << "file:///tmp/x"
                                 << "";
    }
    void originHeader()
    {
        QFETCH(QString, url);
        QFETCH(QString, origin);
        QCOMPARE(QString::fromLatin1(AuthenticatedRequestLayer::originHeader(QUrl(url))), origin);
    }

    // ---- over loopback HTTP ----

    void headerOrderAndPrecedence_data()
    {
        QTest::addColumn<QString>("method");
        // A list of pairs and not a map, because the order of the caller's fields is part of what
        // is checked.
        QTest::addColumn<Fields>("callerHeaders");
        QTest::addColumn<QString>("body"); // "-": none
        QTest::addColumn<QStringList>("expected"); // our fields as the server saw them, in order
        const QString accept = QStringLiteral("Accept: application/json");
        const QString xrw = QStringLiteral("X-Requested-With: TorvaneDesktop");
        const QString cookie = QStringLiteral("Cookie: a=1");
        // A placeholder, since Qt Test fills the table before init() has picked the port. The test
        // function puts the real address in.
        const QString origin = QStringLiteral("Origin: {origin}");
        QTest::newRow("plain GET") << "GET" << Fields{} << "-" << QStringList{accept, xrw, cookie, origin};
        // The caller's Accept takes the first place, where the default stood, while the unknown
        // X-Trace goes after the defaults. Cookie and Origin are added last.
        QTest::newRow("caller Accept replaces in place")
            << "GET" << Fields{{"Accept", "text/html"}, {"X-Trace", "7"}} << "-"
            << QStringList{"Accept: text/html", xrw, "X-Trace: 7", cookie, origin};
        // Names match without regard to case. The spelling already in the list stays and only the
        // value changes.
        QTest::newRow("caller name in other case replaces")
            << "GET" << Fields{{"x-requested-with", "Other"}} << "-"
            << QStringList{accept, "X-Requested-With: Other", cookie, origin};
        // A body fixes the type as JSON. The new value goes into the place the caller's field
        // already had, before Cookie.
        QTest::newRow("body overrides caller Content-Type")
            << "POST" << Fields{{"Content-Type", "text/plain"}} << "{\"a\":1}"
            << QStringList{accept, xrw, "Content-Type: application/json", cookie, origin};
        QTest::newRow("caller Content-Type kept without body")
            << "DELETE" << Fields{{"Content-Type", "text/plain"}} << "-"
            << QStringList{accept, xrw, "Content-Type: text/plain", cookie, origin};
        // The caller's Origin goes in third place, then Content-Type and Cookie are appended. When
        // the layer sets Origin at the end it overwrites the value in that third place, so the
        // forged value is gone but the position remains.
        QTest::newRow("caller cannot forge Origin")
            << "PUT" << Fields{{"Origin", "https://evil.example"}} << "{}"
            << QStringList{accept, xrw, origin, "Content-Type: application/json", cookie};
    }
    void headerOrderAndPrecedence()
    {
        QFETCH(QString, method);
        QFETCH(Fields, callerHeaders);
        QFETCH(QString, body);
        QFETCH(QStringList, expected);
        // An empty method makes the script answer any method; the rows use four different ones.
        m_service->script({}, QStringLiteral("/api/echo"), ScriptedReply::json(200, "{}"));
        Client client;
        client.mirror.storeCookies({cookie("a", "1", QStringLiteral("127.0.0.1"))});
        const auto outcome = client.perform(
            QStringLiteral("/api/echo"), method,
            body == QLatin1String("-") ? std::nullopt : std::optional<QByteArray>(body.toUtf8()), callerHeaders);
        QTRY_COMPARE_WITH_TIMEOUT(outcome->calls, 1, Patience);
        QVERIFY(outcome->result->isSuccess());

        QCOMPARE(m_service->requests().size(), qsizetype(1));
        const auto &received = m_service->requests().first();
        QCOMPARE(QString::fromLatin1(received.method), method);
        QCOMPARE(QString::fromUtf8(received.body), body == QLatin1String("-") ? QString() : body);
        // Qt adds fields of its own, such as Host, so only the names under test are compared.
        // "Accept: text/html" contributes "accept".
        QStringList names;
        for (const QString &line : expected)
            names.append(line.section(QLatin1Char(':'), 0, 0).toLower());
        names.append(QStringLiteral("content-type")); // must not appear unless expected
        QStringList seen;
        for (const auto &field : received.headers) {
            if (names.contains(QString::fromLatin1(field.first).toLower()))
                seen.append(QString::fromLatin1(field.first + ": " + field.second));
        }
        // Done in the test function because only now is the port of this row known.
        expected.replaceInStrings(QStringLiteral("{origin}"), m_base);
        // Comparing whole lists checks values, order and the absence of duplicates in one go.
        QCOMPARE(seen, expected);
    }

    // With no matching cookie the field must be missing altogether, not present with an empty
    // value. Origin is sent all the same.
    void noCookieFieldWithoutMatch()
    {
        Client client;
        client.mirror.storeCookies({cookie("elsewhere", "1", QStringLiteral("kov.ai"))});
        const auto outcome = client.perform(QStringLiteral("/api/auth/session"));
        QTRY_COMPARE_WITH_TIMEOUT(outcome->calls, 1, Patience);
        QVERIFY(!m_service->requests().first().hasHeader("Cookie"));
        QCOMPARE(m_service->requests().first().header("Origin"), m_base.toLatin1());
    }

    void cookieSelectionAndOriginFollowTheURL()
    {
        // An absolute path goes to its own host, with that host's cookies and Origin.
        Client client;
        // Stored in this order on purpose: the Cookie field is expected to keep it.
        client.mirror.storeCookies({
            cookie("dot", "1", QStringLiteral(".localhost")),
            cookie("ip", "2", QStringLiteral("127.0.0.1")),
            cookie("prefix", "3", QStringLiteral("localhost"), QStringLiteral("/api")),
            cookie("elsewhere", "4", QStringLiteral("localhost"), QStringLiteral("/other")),
            cookie("secure", "5", QStringLiteral("localhost"), QStringLiteral("/"), true),
            cookie("last", "6", QStringLiteral("localhost")),
        });
        // Reaches the same service under another host name, so the choice of cookies must follow
        // this URL and not the base in the environment.
        const QString target = QStringLiteral("http://localhost:%1/api/x?q=1").arg(m_service->port());
        const auto outcome = client.perform(target);
        QTRY_COMPARE_WITH_TIMEOUT(outcome->calls, 1, Patience);
        QVERIFY2(outcome->result->isSuccess(), qPrintable(failureText(*outcome)));
        const auto &received = m_service->requests().first();
        QCOMPARE(received.query, QStringLiteral("q=1"));
        // "ip" belongs to another host, "elsewhere" to another path, and "secure" needs https. The
        // remaining three keep the order in which they were stored.
        QCOMPARE(received.header("Cookie"), QByteArray("dot=1; prefix=3; last=6"));
        QCOMPARE(received.header("Origin"), QStringLiteral("http://localhost:%1").arg(m_service->port()).toLatin1());
    }

    void completesOnGuiThreadOnce()
    {
        Client client;
        const auto outcome = client.perform(QStringLiteral("/api/auth/session"));
        QCOMPARE(outcome->calls, 0); // never before perform() returns
        QTRY_COMPARE_WITH_TIMEOUT(outcome->calls, 1, Patience);
        QVERIFY(outcome->onGuiThread);
        // Waiting until the request is fully finished gives a second completion the chance to show
        // before the count is checked again.
        QTRY_COMPARE_WITH_TIMEOUT(client.layer->pendingRequestCount(), 0, Patience);
        QCOMPARE(outcome->calls, 1);
        // The service answers this path with 200 without a script, which is why other tests use it
        // as a plain request too.
        QCOMPARE(outcome->result->response().statusCode, 200);
    }

    void generationChangedBeforeSend()
    {
        Client client;
        // Nothing has been sent yet when perform() returns, so the change on the next line reaches
        // the request before the network does.
        const auto dropped = client.perform(QStringLiteral("/api/first"));
        client.generation = QUuid::createUuid(); // account changed before the cookies were read
        const auto sent = client.perform(QStringLiteral("/api/second"));
        QTRY_COMPARE_WITH_TIMEOUT(sent->calls, 1, Patience);
        // The dropped request must leave the pending count as well, or it would be held for ever.
        QTRY_COMPARE_WITH_TIMEOUT(client.layer->pendingRequestCount(), 0, Patience);
        // Dropped means silent: neither a reply nor an error reaches the caller of the earlier
        // account.
        QCOMPARE(dropped->calls, 0);
        QCOMPARE(m_service->requests().size(), qsizetype(1));
        QCOMPARE(m_service->requests().first().path, QStringLiteral("/api/second"));
    }

    void generationChangedWhileReplyTravels()
    {
        // The delay leaves time for the generation to change after the service has the request and
        // before the reply is back.
        m_service->script("GET", QStringLiteral("/api/slow"),
                          ScriptedReply::json(200, "{}").header("Set-Cookie", "late=1; Path=/").delayed(200ms));
        Client client;
        // The mirror is the context object because Client is no QObject. The connection ends with
        // the mirror, before the captured reference could outlive the client.
        connect(m_service.get(), &Standin::Service::requestReceived, &client.mirror,
                [&client] { client.generation = QUuid::createUuid(); });
        const auto outcome = client.perform(QStringLiteral("/api/slow"));
        // Waits on the count because no completion is expected. This relies on the request being
        // counted by the time perform() returns; otherwise the wait would end at once.
        QTRY_COMPARE_WITH_TIMEOUT(client.layer->pendingRequestCount(), 0, Patience);
        QCOMPARE(m_service->requests().size(), qsizetype(1));
        QCOMPARE(outcome->calls, 0);
        QVERIFY(!client.hasCookie("late")); // a previous account's reply plants nothing
    }

    // Covers the narrow gap between storing a reply's cookies and calling the completion.
    void generationChangedWhileCookiesStored()
    {
        m_service->script("GET", QStringLiteral("/api/cookie"),
                          ScriptedReply::json(200, "{}").header("Set-Cookie", "fresh=1; Path=/"));
        Client client;
        // The signal fires while the cookies are being stored, so the generation changes after the
        // reply was accepted. The layer must look at it once more before it completes.
        connect(&client.mirror, &SessionCookieMirror::cookiesChanged, &client.mirror,
                [&client] { client.generation = QUuid::createUuid(); });
        const auto outcome = client.perform(QStringLiteral("/api/cookie"));
        QTRY_COMPARE_WITH_TIMEOUT(client.layer->pendingRequestCount(), 0, Patience);
        QCOMPARE(outcome->calls, 0);
        QVERIFY(client.hasCookie("fresh")); // stored cookies stay stored
    }

    void unauthorizedArrivesWithBodyAfterItsCookies()
    {
        // Two separate Set-Cookie fields, both of which must be stored, and a challenge that must
        // not keep the 401 and its body from the caller.
        m_service->script("GET", QStringLiteral("/api/private"),
                          ScriptedReply::json(401, "{\"ok\":false,\"error\":\"Sign in to continue.\"}")
                              .header("WWW-Authenticate", "Bearer")
                              .header("Set-Cookie", "seen=1; Path=/")
                              .header("Set-Cookie", "also=2; Path=/; HttpOnly"));
        Client client;
        bool cookiesFirst = false;
        // Calls the layer directly because the mirror has to be looked at inside the completion;
        // afterwards it would be too late to tell which came first.
        client.layer->perform(QStringLiteral("/api/private"), QStringLiteral("GET"), std::nullopt, {},
                              [&](const DesktopAPIResult &result) {
                                  // A failing check here only returns from the lambda.
                                  // cookiesFirst then stays false, and the wait below fails the
                                  // test.
                                  QVERIFY(result.isSuccess());
                                  QCOMPARE(result.response().statusCode, 401);
                                  QCOMPARE(result.response().data,
                                           QByteArray("{\"ok\":false,\"error\":\"Sign in to continue.\"}"));
                                  cookiesFirst = client.hasCookie("seen") && client.hasCookie("also");
                              });
        QTRY_VERIFY_WITH_TIMEOUT(cookiesFirst, Patience);
    }

    void anyStatusIsAReply_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("500 HTML page") << 500 << QByteArray("text/html")
                                       << QByteArray("<html><body>Upstream error</body></html>");
        // The fields have unexpected JSON types; the layer hands the bytes on without interpreting
        // them.
        QTest::newRow("400 wrong JSON types")
            << 400 << QByteArray("application/json") << QByteArray("{\"ok\":\"yes\",\"error\":42}");
        QTest::newRow("403") << 403 << QByteArray("application/json") << QByteArray("{}");
        QTest::newRow("404") << 404 << QByteArray("application/json") << QByteArray("{\"error\":\"nope\"}");
        QTest::newRow("418") << 418 << QByteArray("text/plain") << QByteArray("teapot");
        QTest::newRow("503 empty") << 503 << QByteArray("text/plain") << QByteArray();
        QTest::newRow("200 empty") << 200 << QByteArray("application/json") << QByteArray();
        QTest::newRow("204") << 204 << QByteArray("text/plain") << QByteArray();
    }
    void anyStatusIsAReply()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        ScriptedReply reply;
        reply.status = status;
        reply.body = body;
        reply.header("Content-Type", contentType);
        // The empty method lets this script answer the POST sent below.
        m_service->script({}, QStringLiteral("/api/status"), reply);
        Client client;
        const auto outcome = client.perform(QStringLiteral("/api/status"), QStringLiteral("POST"), QByteArray("{}"));
        QTRY_COMPARE_WITH_TIMEOUT(outcome->calls, 1, Patience);
        // QNetworkReply reports 4xx and 5xx statuses as errors, so the layer has to tell a reply
        // with such a status from a failure to get any reply.
        QVERIFY2(outcome->result->isSuccess(), qPrintable(failureText(*outcome)));
        QCOMPARE(outcome->result->response().statusCode, status);
        QCOMPARE(outcome->result->response().data, body);
    }

    void redirectToForeignHostIsNotFollowed()
    {
        // A second service on its own port, named localhost in the redirect, so that both host and
        // port differ from the first.
        Standin::Service foreign;
        QVERIFY(foreign.listen() != 0);
        const QByteArray location = QStringLiteral("http://localhost:%1/collect").arg(foreign.port()).toLatin1();
        m_service->script("GET", QStringLiteral("/api/go"),
                          ScriptedReply::json(302, "{\"moved\":true}").header("Location", location));
        Client client;
        // The second cookie would match the redirect's target, so it would go out if the redirect
        // were followed.
        client.mirror.storeCookies({cookie("torvane_session", "secret", QStringLiteral("127.0.0.1")),
                                    cookie("local", "1", QStringLiteral("localhost"))});
        const auto outcome = client.perform(QStringLiteral("/api/go"));
        QTRY_COMPARE_WITH_TIMEOUT(outcome->calls, 1, Patience);
        QVERIFY(outcome->result->isSuccess());
        // The caller gets the 302 itself with its body, as an ordinary reply and not as an error.
        QCOMPARE(outcome->result->response().statusCode, 302);
        QCOMPARE(outcome->result->response().data, QByteArray("{\"moved\":true}"));
        QCOMPARE(foreign.requests().size(), qsizetype(0));
    }

    void redirectWithinOriginRebuildsCookies()
    {
        m_service->script(
            "POST", QStringLiteral("/go"),
            ScriptedReply::json(302, "{}").header("Location", "/api/landing").header("Set-Cookie", "hop=1; Path=/api"));
        m_service->script("GET", QStringLiteral("/api/landing"), ScriptedReply::json(200, "{\"landed\":true}"));
        Client client;
        // Limited to /api, so it must be missing from the request for /go and appear on the one
        // for /api/landing.
        client.mirror.storeCookies({cookie("scoped", "1", QStringLiteral("127.0.0.1"), QStringLiteral("/api"))});
        const auto outcome = client.perform(QStringLiteral("/go"), QStringLiteral("POST"), QByteArray("{\"a\":1}"));
        QTRY_COMPARE_WITH_TIMEOUT(outcome->calls, 1, Patience);
        QVERIFY(outcome->result->isSuccess());
        QCOMPARE(outcome->result->response().statusCode, 200);
        QCOMPARE(outcome->result->response().data, QByteArray("{\"landed\":true}"));

        const auto requests = m_service->requests();
        QCOMPARE(requests.size(), qsizetype(2));
        QVERIFY(!requests.at(0).hasHeader("Cookie"));
        // A POST answered with 302 is followed as a GET, without its body.
        QCOMPARE(requests.at(1).method, QByteArray("GET"));
        QVERIFY(requests.at(1).body.isEmpty());
        QVERIFY(!requests.at(1).hasHeader("Content-Type"));
        // "scoped" matches only now, and "hop" came with the 302 itself. That reply's cookies must
        // therefore be stored before the next request is built.
        QCOMPARE(requests.at(1).header("Cookie"), QByteArray("scoped=1; hop=1"));
        QCOMPARE(requests.at(1).header("Origin"), m_base.toLatin1());
        // The layer's own fields go out on each hop, not just on the first.
        QCOMPARE(requests.at(1).header("X-Requested-With"), QByteArray("TorvaneDesktop"));
    }

    // In contrast to the 302 after a POST, a 307 repeats the request with the same method and
    // body.
    void redirect307KeepsMethodAndBody()
    {
        m_service->script("PUT", QStringLiteral("/api/old"),
                          ScriptedReply::json(307, "{}").header("Location", "/api/new"));
        Client client;
        const auto outcome = client.perform(QStringLiteral("/api/old"), QStringLiteral("PUT"), QByteArray("{\"k\":2}"));
        QTRY_COMPARE_WITH_TIMEOUT(outcome->calls, 1, Patience);
        QCOMPARE(outcome->result->response().statusCode, 404); // the stand-in knows no /api/new
        const auto requests = m_service->requests(QStringLiteral("/api/new"));
        QCOMPARE(requests.size(), qsizetype(1));
        QCOMPARE(requests.first().method, QByteArray("PUT"));
        QCOMPARE(requests.first().body, QByteArray("{\"k\":2}"));
    }

    void redirectToTrustedOriginIsFollowed()
    {
        Standin::Service trusted;
        QVERIFY(trusted.listen() != 0);
        const QString trustedBase = QStringLiteral("http://localhost:%1").arg(trusted.port());
        // These two settings are what sets this case apart from
        // redirectToForeignHostIsNotFollowed(): they make the localhost address a trusted origin.
        qputenv("TORVANE_LOCAL_QA", "1");
        qputenv("TORVANE_API_BASE_URL", trustedBase.toUtf8());
        m_service->script(
            "GET", QStringLiteral("/api/go"),
            ScriptedReply::json(302, "{}").header("Location", (trustedBase + "/api/auth/session").toLatin1()));
        Client client;
        client.mirror.storeCookies(
            {cookie("ip", "1", QStringLiteral("127.0.0.1")), cookie("named", "2", QStringLiteral("localhost"))});
        // An absolute URL is needed because the base in the environment now names the second
        // service, and a relative path would skip the redirect.
        const auto outcome = client.perform(url(QStringLiteral("/api/go")));
        QTRY_COMPARE_WITH_TIMEOUT(outcome->calls, 1, Patience);
        QVERIFY(outcome->result->isSuccess());
        QCOMPARE(outcome->result->response().statusCode, 200);
        QCOMPARE(m_service->requests().first().header("Cookie"), QByteArray("ip=1"));
        QCOMPARE(trusted.requests().size(), qsizetype(1));
        QCOMPARE(trusted.requests().first().header("Cookie"), QByteArray("named=2"));
        QCOMPARE(trusted.requests().first().header("Origin"), trustedBase.toLatin1());
    }

    void hangingServerTimesOut()
    {
        m_service->script("GET", QStringLiteral("/api/hang"), ScriptedReply::hang());
        Client client;
        // Far below Patience, so the layer's own time-out ends the wait and not the test's.
        client.layer->setTransferTimeout(300ms);
        const auto outcome = client.perform(QStringLiteral("/api/hang"));
        QTRY_COMPARE_WITH_TIMEOUT(outcome->calls, 1, Patience);
        QVERIFY(!outcome->result->isSuccess());
        QVERIFY(outcome->result->error().isTimeout());
        QCOMPARE(outcome->result->error().description(), QStringLiteral("The request timed out."));
    }

    // An idle client has no reason to wake up: the time-out watch ends with the last request,
    // however that request ended.
    void expiryWatchEndsWithTheLastRequest_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("reply") << QStringLiteral("reply");
        QTest::newRow("time-out") << QStringLiteral("timeout");
        QTest::newRow("account changed") << QStringLiteral("dropped");
    }

    void expiryWatchEndsWithTheLastRequest()
    {
        QFETCH(QString, ending);
        Client client;
        std::shared_ptr<Outcome> outcome;
        if (ending == QLatin1String("timeout")) {
            m_service->script("GET", QStringLiteral("/api/hang"), ScriptedReply::hang());
            client.layer->setTransferTimeout(300ms);
            outcome = client.perform(QStringLiteral("/api/hang"));
        } else if (ending == QLatin1String("dropped")) {
            m_service->script("GET", QStringLiteral("/api/slow"), ScriptedReply::json(200, "{}").delayed(200ms));
            // The generation changes once the service has the request, so this ending drops a
            // request that is already under way.
            connect(m_service.get(), &Standin::Service::requestReceived, &client.mirror,
                    [&client] { client.generation = QUuid::createUuid(); });
            outcome = client.perform(QStringLiteral("/api/slow"));
        } else {
            outcome = client.perform(QStringLiteral("/api/auth/session"));
        }
        // The pending count is the one sign common to all three endings, since a dropped request
        // never calls its completion.
        QTRY_COMPARE_WITH_TIMEOUT(client.layer->pendingRequestCount(), 0, Patience);
        QVERIFY(!client.layer->isWatchingExpiry());
        QCOMPARE(outcome->calls, ending == QLatin1String("dropped") ? 0 : 1);
    }

    void expiryWatchStaysWhileAnotherRequestRuns()
    {
        m_service->script("GET", QStringLiteral("/api/hang"), ScriptedReply::hang());
        Client client;
        // Started first, so that the end of the quick request could wrongly stop the watch while
        // this one is still open.
        const auto hanging = client.perform(QStringLiteral("/api/hang"));
        const auto quick = client.perform(QStringLiteral("/api/auth/session"));
        QTRY_COMPARE_WITH_TIMEOUT(quick->calls, 1, Patience);
        QCOMPARE(hanging->calls, 0);
        QVERIFY(client.layer->isWatchingExpiry()); // the hanging one must still time out
    }

    void drippingServerHitsTheDeadline()
    {
        // A byte every 20 ms keeps the idle time-out from ever firing.
        m_service->script("GET", QStringLiteral("/api/drip"),
                          ScriptedReply::json(200, QByteArray(5000, 'x')).dripping(20ms));
        Client client;
        client.layer->setTransferTimeout(5s);
        // The whole body would take 5000 × 20 ms = 100 s, longer than even Patience, so only this
        // deadline can end the request in time.
        client.layer->setOverallDeadline(500ms);
        const auto outcome = client.perform(QStringLiteral("/api/drip"));
        QTRY_COMPARE_WITH_TIMEOUT(outcome->calls, 1, Patience);
        QVERIFY(!outcome->result->isSuccess());
        QVERIFY(outcome->result->error().isTimeout());
    }

    void deadlineSpansRedirects()
    {
        // Each hop alone stays inside the deadline; together they do not.
        m_service->script("GET", QStringLiteral("/api/first-hop"),
                          ScriptedReply::json(302, "{}").header("Location", "/api/second-hop").delayed(250ms));
        m_service->script("GET", QStringLiteral("/api/second-hop"),
                          ScriptedReply::json(200, "{\"late\":true}").delayed(250ms));
        Client client;
        client.layer->setTransferTimeout(5s);
        // Each hop takes 250 ms, less than 400, but both take 500. A deadline restarted at the
        // redirect would let the request succeed.
        client.layer->setOverallDeadline(400ms);
        const auto outcome = client.perform(QStringLiteral("/api/first-hop"));
        QTRY_COMPARE_WITH_TIMEOUT(outcome->calls, 1, Patience);
        QVERIFY(!outcome->result->isSuccess());
        QVERIFY(outcome->result->error().isTimeout());
    }

    void slowButSteadyReplyCompletes()
    {
        // Seven bytes at 30 ms each take about 210 ms, well within the time-out. The body arrives
        // in pieces and must come out whole.
        m_service->script("GET", QStringLiteral("/api/drip"), ScriptedReply::json(200, "{\"a\":1}").dripping(30ms));
        Client client;
        client.layer->setTransferTimeout(2s);
        const auto outcome = client.perform(QStringLiteral("/api/drip"));
        QTRY_COMPARE_WITH_TIMEOUT(outcome->calls, 1, Patience);
        QVERIFY2(outcome->result->isSuccess(), qPrintable(failureText(*outcome)));
        QCOMPARE(outcome->result->response().data, QByteArray("{\"a\":1}"));
    }

    void bodySizeCap_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("contentLength");
        QTest::addColumn<bool>("accepted");
        // The cap is inclusive: exactly 1024 bytes still pass.
        QTest::newRow("at the cap") << 1024 << true << true;
        QTest::newRow("over, announced") << 4096 << true << false;
        // Without Content-Length the excess shows only as bytes arrive, so checking the header
        // alone would not refuse this reply.
        QTest::newRow("over, unannounced") << 4096 << false << false;
        QTest::newRow("far over, unannounced") << 512 * 1024 << false << false;
    }
    void bodySizeCap()
    {
        QFETCH(int, size);
        QFETCH(bool, contentLength);
        QFETCH(bool, accepted);
        ScriptedReply reply = ScriptedReply::json(200, QByteArray(size, 'x'));
        if (!contentLength)
            reply.withoutContentLength();
        m_service->script("GET", QStringLiteral("/api/big"), reply);
        Client client;
        client.layer->setMaximumBodySize(1024);
        const auto outcome = client.perform(QStringLiteral("/api/big"));
        QTRY_COMPARE_WITH_TIMEOUT(outcome->calls, 1, Patience);
        QCOMPARE(outcome->result->isSuccess(), accepted);
        if (accepted) {
            QCOMPARE(outcome->result->response().data.size(), qsizetype(size));
        } else {
            // An oversized body counts as a transport failure, and must not be mistaken for a
            // time-out.
            QCOMPARE(outcome->result->error().kind(), DesktopAPIRequestError::Kind::transport);
            QVERIFY(!outcome->result->error().isTimeout());
            // The text names the cap in force: the 1024 bytes set above become 1 KiB.
            QCOMPARE(outcome->result->error().description(),
                     QStringLiteral("The response from the service was larger than 1 KiB."));
        }
    }

    void refusedConnectionIsATransportError()
    {
        quint16 closedPort = 0;
        {
            // The service goes away at the end of the block, which leaves a port number that was
            // just free and on which it no longer listens.
            Standin::Service gone;
            closedPort = gone.listen();
        }
        Client client;
        const auto outcome = client.perform(QStringLiteral("http://127.0.0.1:%1/api/x").arg(closedPort));
        QTRY_COMPARE_WITH_TIMEOUT(outcome->calls, 1, Patience);
        QVERIFY(!outcome->result->isSuccess());
        QCOMPARE(outcome->result->error().kind(), DesktopAPIRequestError::Kind::transport);
        QCOMPARE(outcome->result->error().networkError(), QNetworkReply::ConnectionRefusedError);
    }

    void unsupportedSchemeFailsAtOnce_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("override");
        // An empty override leaves the address set by init() in place, so only the path is at
        // fault in this row.
        QTest::newRow("ftp path") << "ftp://127.0.0.1/x"
                                  << "";
        QTest::newRow("ftp override") << "/api/auth/session"
                                      << "ftp://127.0.0.1/";
    }
    void unsupportedSchemeFailsAtOnce()
    {
        QFETCH(QString, path);
        QFETCH(QString, override);
        if (!override.isEmpty())
            qputenv("TORVANE_API_BASE_URL", override.toUtf8());
        Client client;
        const auto outcome = client.perform(path);
        // Checked without running the event loop: this failure is reported before perform()
        // returns, whereas a request that can be sent completes only later.
        QCOMPARE(outcome->calls, 1);
        QCOMPARE(outcome->result->error().kind(), DesktopAPIRequestError::Kind::invalidURL);
        QCOMPARE(outcome->result->error().description(),
                 QStringLiteral("Kov AI could not build the messaging service URL."));
        // A request that fails this early must never be counted as pending.
        QCOMPARE(client.layer->pendingRequestCount(), 0);
    }

    void headerWithLineBreakIsRefused_data()
    {
        QTest::addColumn<Fields>("headers");
        QTest::newRow("LF in value") << Fields{{"X-Note", "a\nInjected: 1"}};
        QTest::newRow("CR LF in value") << Fields{{"X-Note", "a\r\nInjected: 1"}};
        QTest::newRow("CR alone in value") << Fields{{"X-Note", "a\rb"}};
        QTest::newRow("line break in name") << Fields{{"X-Note\r\nInjected", "1"}};
        // Joined from parts with QChar(0), because a plain literal would end at the NUL.
        QTest::newRow("NUL in value") << Fields{{"X-Note", QStringLiteral("a") + QChar(0) + "b"}};
        // The first field is fine, so each field must be checked before anything is sent. Here the
        // break stands at the very end of the value.
        QTest::newRow("second of two") << Fields{{"X-Fine", "ok"}, {"X-Note", "b\n"}};
    }
    void headerWithLineBreakIsRefused()
    {
        QFETCH(Fields, headers);
        Client client;
        const auto outcome
            = client.perform(QStringLiteral("/api/auth/session"), QStringLiteral("GET"), std::nullopt, headers);
        QCOMPARE(outcome->calls, 1);
        QCOMPARE(outcome->result->error().kind(), DesktopAPIRequestError::Kind::invalidURL);
        QCOMPARE(client.layer->pendingRequestCount(), 0);
        // Gives a request sent by mistake time to arrive; without the wait, the zero below would
        // prove nothing.
        QTest::qWait(100);
        QCOMPARE(m_service->requests().size(), qsizetype(0));
    }

    void layerGoneMeansNoCompletion()
    {
        m_service->script("GET", QStringLiteral("/api/hang"), ScriptedReply::hang());
        Client client;
        const auto outcome = client.perform(QStringLiteral("/api/hang"));
        // Makes sure the request is really in flight before its layer is destroyed.
        QTRY_COMPARE_WITH_TIMEOUT(m_service->requests().size(), qsizetype(1), Patience);
        client.layer.reset();
        QCoreApplication::processEvents();
        // processEvents() does not by itself deliver pending deleteLater() calls at this level, so
        // they are sent explicitly. A completion triggered by that destruction would then show in
        // the count.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(outcome->calls, 0);
    }

    void foreignDomainCookiesAreRefused()
    {
        m_service->script("GET", QStringLiteral("/api/plant"),
                          ScriptedReply::json(200, "{}")
                              .header("Set-Cookie", "mine=1; Path=/")
                              .header("Set-Cookie", "planted=1; Domain=kov.ai; Path=/"));
        Client client;
        const auto outcome = client.perform(QStringLiteral("/api/plant"));
        QTRY_COMPARE_WITH_TIMEOUT(outcome->calls, 1, Patience);
        // The refusal applies to the single cookie: the valid one in the same reply is still
        // stored.
        QVERIFY(client.hasCookie("mine"));
        QVERIFY(!client.hasCookie("planted"));
    }

    // Reply cookies a browser refuses are refused here too (the stand-in is plain http on 127.0.0.1).
    void browserRefusalsOfReplyCookies_data()
    {
        QTest::addColumn<QByteArray>("setCookie");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("domain"); // as held, when kept
        QTest::newRow("plain") << QByteArray("c=1; Path=/") << true << "127.0.0.1";
        // An IP address has no subdomains, so naming it exactly is allowed and the cookie is held
        // under the bare address. The dotted spelling below ends up the same.
        QTest::newRow("domain of the IP itself is host-only")
            << QByteArray("c=1; Domain=127.0.0.1; Path=/") << true << "127.0.0.1";
        QTest::newRow("domain of the IP with a dot")
            << QByteArray("c=1; Domain=.127.0.0.1; Path=/") << true << "127.0.0.1";
        QTest::newRow("part of the IP as domain") << QByteArray("c=1; Domain=.0.0.1; Path=/") << false << "";
        QTest::newRow("shorter part of the IP") << QByteArray("c=1; Domain=1; Path=/") << false << "";
        QTest::newRow("secure over http") << QByteArray("c=1; Secure; Path=/") << false << "";
        // Name and value count together, without the "=": 1 + 4095 = 4096 bytes is still kept, and
        // one more byte in the next row is refused. These rows give no Path; the cookie set from
        // /api/set still applies to the later request under /api.
        QTest::newRow("just 4096 bytes") << QByteArray("c=" + QByteArray(4095, 'v')) << true << "127.0.0.1";
        QTest::newRow("over 4096 bytes") << QByteArray("c=" + QByteArray(4096, 'v')) << false << "";
        QTest::newRow("8 KiB") << QByteArray("c=" + QByteArray(8192, 'v')) << false << "";
    }
    void browserRefusalsOfReplyCookies()
    {
        QFETCH(QByteArray, setCookie);
        QFETCH(bool, kept);
        QFETCH(QString, domain);
        m_service->script("GET", QStringLiteral("/api/set"),
                          ScriptedReply::json(200, "{}").header("Set-Cookie", setCookie));
        Client client;
        const auto outcome = client.perform(QStringLiteral("/api/set"));
        QTRY_COMPARE_WITH_TIMEOUT(outcome->calls, 1, Patience);
        QVERIFY(outcome->result->isSuccess());
        QCOMPARE(client.hasCookie("c"), kept);
        // The mirror started empty and one cookie was offered, so the first is the one under test.
        if (kept)
            QCOMPARE(client.mirror.allCookies().first().domain(), domain);
        // Nothing refused goes back to the service.
        const auto next = client.perform(QStringLiteral("/api/auth/session"));
        QTRY_COMPARE_WITH_TIMEOUT(next->calls, 1, Patience);
        QCOMPARE(m_service->requests(QStringLiteral("/api/auth/session")).first().hasHeader("Cookie"), kept);
    }

    void sessionSurvivesRestartAndSignOutClearsIt()
    {
        m_service->addAccount(QStringLiteral("ada@example.com"), QStringLiteral("correct horse battery"),
                              QStringLiteral("Ada"));
        // Declared outside both clients so that the folder outlives them.
        QTemporaryDir profile;
        {
            // The inner scope destroys the first client before the second is built, so the session
            // can pass between them only through the folder.
            Client client(profile.path());
            const auto signIn
                = client.perform(QStringLiteral("/api/auth/password/sign-in"), QStringLiteral("POST"),
                                 QByteArray("{\"email\":\"ada@example.com\",\"password\":\"correct horse battery\"}"));
            QTRY_COMPARE_WITH_TIMEOUT(signIn->calls, 1, Patience);
            QCOMPARE(signIn->result->response().statusCode, 200);
            QVERIFY(client.hasCookie("torvane_session"));
        }
        // A new process: the first session request carries the stored session.
        Client restarted(profile.path());
        const auto session = restarted.perform(QStringLiteral("/api/auth/session"));
        QTRY_COMPARE_WITH_TIMEOUT(session->calls, 1, Patience);
        QVERIFY(m_service->requests(QStringLiteral("/api/auth/session"))
                    .first()
                    .header("Cookie")
                    .startsWith("torvane_session="));
        // The service has to recognise the restored cookie, not merely receive it.
        QVERIFY(session->result->response().data.contains("\"authenticated\":true"));

        const auto signOut = restarted.perform(QStringLiteral("/api/auth/sign-out"), QStringLiteral("POST"));
        QTRY_COMPARE_WITH_TIMEOUT(signOut->calls, 1, Patience);
        QCOMPARE(signOut->result->response().statusCode, 200);
        // Sign-out must clear both ends: the stored cookie here and the service's own session
        // below.
        QVERIFY(!restarted.hasCookie("torvane_session"));
        QCOMPARE(m_service->sessionCount(), 0);
    }
};

// Runs on a QCoreApplication without a display, so the GUI thread in these tests is simply the
// main thread. The moc output is included below because the Q_OBJECT class is defined in a source
// file, not a header.
QTEST_GUILESS_MAIN(TestRequestLayer)
#include "tst_requestlayer.moc"
