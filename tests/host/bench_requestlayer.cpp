// The request layer's own cost per request, against a bare QNetworkAccessManager request to
// the same loopback route of the same server, with the same header fields, attributes and
// (empty) body. Both wait for the reply and read its body; the layer also does what its
// contract asks beyond that (base resolution, cookie selection, storing the reply's cookie in
// the mirror, the session checks). The mirror has no web store here, so the figures leave out
// the web engine's cookie round trip.
//
// The reply refreshes the session cookie's Max-Age, so the mirror rewrites its file whenever
// the expiry second moves on: once a second in real time, far more often per request under
// valgrind.
//
// Beside that: the longest turn of the event loop while a reply streams in at full speed with
// no Content-Length up to the body cap; the password sign-in round trip with the web profile's
// cookie store attached (first after launch, later, later with a page loaded); and start-up
// with a mirror file of 20,000 entries.
//
// Under ctest it runs briefly. For stable figures run it by hand:
//   bench_requestlayer -callgrind layer bare    instructions per request, all threads (valgrind)
//   taskset -c 3 bench_requestlayer comparison  wall-clock medians (KOV_BENCH_ROUNDS=N, default
//                                               200); unpinned on a busy machine the figures are
//                                               dominated by thread wake-up latency
#include "support/testmain.h"

#include "host/cookiemirror.h"
#include "host/requestlayer.h"
#include "standinservice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <QFile>
#include <QUuid>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A loopback server on its own thread that answers one request with a body streamed as fast
// as the socket takes it, without a Content-Length, until the client goes away.
class FireHose
{
public:
    FireHose()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 4);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~FireHose()
    {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }
    int port() const { return m_port; }

private:
    void serve()
    {
        while (!m_stop) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                return;
            char request[4096];
            ::recv(client, request, sizeof request, 0);
            const char head[] = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n";
            ::send(client, head, sizeof head - 1, MSG_NOSIGNAL);
            const std::string chunk(256 * 1024, 'x');
            while (!m_stop && ::send(client, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) { }
            ::close(client);
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

QNetworkCookie cookie(const QByteArray &name, const QByteArray &value)
{
    QNetworkCookie c(name, value);
    c.setDomain(QStringLiteral("127.0.0.1"));
    c.setPath(QStringLiteral("/"));
    c.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
    return c;
}

} // namespace

class BenchRequestLayer : public QObject
{
    Q_OBJECT

    std::unique_ptr<Standin::Service> m_service;
    QTemporaryDir m_dir;
    std::unique_ptr<SessionCookieMirror> m_mirror;
    std::unique_ptr<AuthenticatedRequestLayer> m_layer;
    QNetworkAccessManager m_bare;
    QUuid m_generation = QUuid::createUuid();
    QUrl m_url;
    QNetworkRequest m_bareRequest;

    void layerRequest()
    {
        QEventLoop loop;
        bool ok = false;
        m_layer->perform(QStringLiteral("/api/bench"), QStringLiteral("GET"), std::nullopt, {},
                         [&](const DesktopAPIResult &result) {
                             ok = result.isSuccess() && result.response().statusCode == 200;
                             loop.quit();
                         });
        loop.exec();
        QVERIFY(ok);
        flushDeferredDeletes();
    }

    // Each path pays for deleting its own objects, not the next request of the other path.
    static void flushDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The same request on the wire as the layer's (so that the server's share is equal), built once.
    void bareRequest()
    {
        QNetworkReply *reply = m_bare.get(m_bareRequest);
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        reply->readAll();
        reply->deleteLater();
        flushDeferredDeletes();
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::prepareEnvironment();
        m_service = std::make_unique<Standin::Service>();
        QVERIFY(m_service->listen() != 0);
        // A typical small reply that refreshes the session cookie, as the session route does.
        m_service->script("GET", QStringLiteral("/api/bench"),
                          Standin::ScriptedReply::json(200, "{\"authenticated\":false,\"guest\":false,\"user\":null}")
                              .header("Set-Cookie", "torvane_session=abc; Path=/; Max-Age=3600; HttpOnly"));
        m_url = QUrl(m_service->baseUrl().toString() + QStringLiteral("/api/bench"));
        qputenv("TORVANE_API_BASE_URL", m_service->baseUrl().toString().toUtf8());
        m_mirror = std::make_unique<SessionCookieMirror>(m_dir.path());
        m_mirror->storeCookies({cookie("a", "1"), cookie("b", "2"), cookie("torvane_session", "abc")});
        m_layer = std::make_unique<AuthenticatedRequestLayer>(
            AuthenticatedRequestLayer::Context{[this] { return m_generation; }, [] { return QUrl(); }}, m_mirror.get());
        m_bareRequest = QNetworkRequest(m_url);
        m_bareRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        m_bareRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        m_bareRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        for (const auto &field : AuthenticatedRequestLayer::requestHeaders(m_url, false, {}, m_mirror->allCookies()))
            m_bareRequest.setRawHeader(field.first, field.second);
        // Warm both paths (connections, DNS-free loopback, first-use allocations).
        for (int i = 0; i < 5; ++i) {
            layerRequest();
            bareRequest();
        }
        // Like with like: the server received the same request from both.
        const auto &received = m_service->requests();
        QVERIFY(received.size() >= 2);
        const Standin::RecordedRequest &fromLayer = received.at(received.size() - 2);
        const Standin::RecordedRequest &fromBare = received.last();
        QCOMPARE(fromBare.method, fromLayer.method);
        QCOMPARE(fromBare.path, fromLayer.path);
        QCOMPARE(fromBare.query, fromLayer.query);
        QCOMPARE(fromBare.headers, fromLayer.headers);
        QCOMPARE(fromBare.body, fromLayer.body);
        m_service->clearRequests();
    }

    void cleanupTestCase() { qunsetenv("TORVANE_API_BASE_URL"); }

    void layer()
    {
        QBENCHMARK
        {
            layerRequest();
        }
    }

    void bare()
    {
        QBENCHMARK
        {
            bareRequest();
        }
    }

    // Start-up with a large mirror file: 20,000 entries on 2,000 sites (more than the caps
    // keep, so the load also evicts).
    void mirrorFileLoad()
    {
        QTemporaryDir folder;
        QJsonArray entries;
        for (int i = 0; i < 20000; ++i) {
            QNetworkCookie c = cookie("c" + QByteArray::number(i), "value");
            c.setDomain(QStringLiteral("site%1.com").arg(i % 2000));
            entries.append(QString::fromLatin1(c.toRawForm()));
        }
        QFile file(folder.filePath(SessionCookieMirror::fileName()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray bytes = QJsonDocument(QJsonObject{{"version", 1}, {"cookies", entries}}).toJson();
        QBENCHMARK
        {
            file.resize(0);
            file.write(bytes);
            file.flush();
            SessionCookieMirror mirror(folder.path());
            QCOMPARE(mirror.allCookies().size(), SessionCookieMirror::MaximumCookies);
        }
    }

    // A reply streamed at full speed with no Content-Length, up to the body cap: the longest
    // single turn of the GUI thread's event loop while it arrives.
    void streamedReplyLongestTurn()
    {
        FireHose hose;
        qputenv("TORVANE_API_BASE_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(hose.port()));
        QElapsedTimer sinceTick;
        qint64 longestTurnNs = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        connect(&ticker, &QTimer::timeout, this, [&] {
            longestTurnNs = std::max(longestTurnNs, sinceTick.nsecsElapsed());
            sinceTick.start();
        });
        QEventLoop loop;
        std::optional<DesktopAPIResult> outcome;
        QElapsedTimer whole;
        whole.start();
        sinceTick.start();
        ticker.start(1);
        m_layer->perform(QStringLiteral("/stream"), QStringLiteral("GET"), std::nullopt, {},
                         [&](const DesktopAPIResult &result) {
                             outcome = result;
                             loop.quit();
                         });
        loop.exec();
        ticker.stop();
        qputenv("TORVANE_API_BASE_URL", m_service->baseUrl().toString().toUtf8());
        QVERIFY(outcome && !outcome->isSuccess());
        qInfo("streamed reply without Content-Length: ended after %.0f ms (%s)", double(whole.nsecsElapsed()) / 1e6,
              qPrintable(outcome->error().description()));
        qInfo("longest turn of the event loop meanwhile: %.1f ms (aim: under 100 ms)", double(longestTurnNs) / 1e6);
    }

    // The password sign-in round trip with the web profile's cookie store attached to the
    // mirror, as in the client: the first after launch (no page has loaded, so the engine
    // holds its cookie writes), later ones, and later ones once a page has loaded (the store
    // confirms each write).
    void signInRoundTrip()
    {
        m_service->addAccount(QStringLiteral("bench@example.com"), QStringLiteral("correct horse battery"),
                              QStringLiteral("Bench"));
        QWebEngineProfile profile;
        QTemporaryDir folder;
        SessionCookieMirror mirror(folder.path());
        mirror.attach(profile.cookieStore());
        AuthenticatedRequestLayer layer(
            AuthenticatedRequestLayer::Context{[this] { return m_generation; }, [] { return QUrl(); }}, &mirror);
        const auto signIn = [&] {
            QElapsedTimer timer;
            timer.start();
            QEventLoop loop;
            int status = 0;
            layer.perform(QStringLiteral("/api/auth/password/sign-in"), QStringLiteral("POST"),
                          QByteArray(R"({"email":"bench@example.com","password":"correct horse battery"})"), {},
                          [&](const DesktopAPIResult &result) {
                              status = result.isSuccess() ? result.response().statusCode : -1;
                              loop.quit();
                          });
            loop.exec();
            flushDeferredDeletes();
            return status == 200 ? double(timer.nsecsElapsed()) / 1e6 : -1.0;
        };
        const auto median = [&](int rounds) {
            std::vector<double> times;
            for (int i = 0; i < rounds; ++i)
                times.push_back(signIn());
            std::sort(times.begin(), times.end());
            return times[times.size() / 2];
        };
        const double first = signIn();
        QVERIFY(first >= 0);
        const double later = median(20);
        QWebEnginePage page(&profile);
        QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
        page.load(QUrl(m_service->baseUrl().toString() + QStringLiteral("/agent.html")));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 20000);
        const double withPage = median(20);
        qInfo("sign-in round trip: first after launch %.1f ms; later, median %.1f ms; later with a page loaded, "
              "median %.1f ms (the store's bounded wait is %lld ms)",
              first, later, withPage, qlonglong(SessionCookieMirror::DefaultStoreWaitLimit.count()));
    }

    // Both paths interleaved, so that drift of the machine hits both alike.
    void comparison()
    {
        const int rounds
            = qEnvironmentVariableIsSet("KOV_BENCH_ROUNDS") ? qEnvironmentVariableIntValue("KOV_BENCH_ROUNDS") : 200;
        QVERIFY(rounds > 0);
        std::vector<qint64> layerTimes;
        std::vector<qint64> bareTimes;
        QElapsedTimer timer;
        for (int i = 0; i < rounds; ++i) {
            timer.start();
            layerRequest();
            layerTimes.push_back(timer.nsecsElapsed());
            timer.start();
            bareRequest();
            bareTimes.push_back(timer.nsecsElapsed());
        }
        auto quantile = [](std::vector<qint64> v, double q) {
            std::sort(v.begin(), v.end());
            return double(v[size_t(q * double(v.size() - 1) + 0.5)]) / 1000.0;
        };
        const double layerUs = quantile(layerTimes, 0.5);
        const double bareUs = quantile(bareTimes, 0.5);
        qInfo("rounds: %d, each a layer request then a bare one", rounds);
        qInfo("request layer:              median %.1f us (quartiles %.1f to %.1f)", layerUs,
              quantile(layerTimes, 0.25), quantile(layerTimes, 0.75));
        qInfo("bare QNetworkAccessManager: median %.1f us (quartiles %.1f to %.1f)", bareUs, quantile(bareTimes, 0.25),
              quantile(bareTimes, 0.75));
        qInfo("layer overhead: %.1f us per request, ratio of medians %.3f", layerUs - bareUs, layerUs / bareUs);
    }
};

KOV_TEST_MAIN(BenchRequestLayer)
#include "bench_requestlayer.moc"
