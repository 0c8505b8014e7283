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
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <algorithm>

namespace {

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
                              .header("Set-Cookie", "torvane_session=abc; Path=/; Max-Age=3600; HttpOnly")
                              );
        m_url = QUrl(m_service->baseUrl().toString() + QStringLiteral("/api/bench"));
        qputenv("TORVANE_API_BASE_URL", m_service->baseUrl().toString().toUtf8());
        m_mirror = std::make_unique<SessionCookieMirror>(m_dir.path());
        m_mirror->storeCookies({cookie("a", "1"), cookie("b", "2"), cookie("torvane_session", "abc")});
        m_layer = std::make_unique<AuthenticatedRequestLayer>(
            AuthenticatedRequestLayer::Context{[this] { return m_generation; }, [] { return QUrl(); }},
            m_mirror.get());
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
        QBENCHMARK {
            layerRequest();
        }
    }

    void bare()
    {
        QBENCHMARK {
            bareRequest();
        }
    }

    // Both paths interleaved, so that drift of the machine hits both alike.
    void comparison()
    {
        const int rounds = qEnvironmentVariableIsSet("KOV_BENCH_ROUNDS") ? qEnvironmentVariableIntValue("KOV_BENCH_ROUNDS")
                                                                        : 200;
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
        qInfo("bare QNetworkAccessManager: median %.1f us (quartiles %.1f to %.1f)", bareUs,
              quantile(bareTimes, 0.25), quantile(bareTimes, 0.75));
        qInfo("layer overhead: %.1f us per request, ratio of medians %.3f", layerUs - bareUs, layerUs / bareUs);
    }
};

QTEST_GUILESS_MAIN(BenchRequestLayer)
#include "bench_requestlayer.moc"
