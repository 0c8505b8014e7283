#include "support/testmain.h"

#include "host/cookiemirror.h"
#include "standinservice.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <sys/stat.h>

namespace {

constexpr int Patience = 15000;

QNetworkCookie makeCookie(const QByteArray &name, const QByteArray &value, const QString &domain,
                          const QString &path = QStringLiteral("/"))
{
    QNetworkCookie c(name, value);
    c.setDomain(domain);
    c.setPath(path);
    c.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(30));
    return c;
}

QStringList names(const QList<QNetworkCookie> &cookies)
{
    QStringList out;
    for (const QNetworkCookie &c : cookies)
        out.append(QString::fromLatin1(c.name()));
    return out;
}

std::optional<QNetworkCookie> find(const QList<QNetworkCookie> &cookies, const QByteArray &name)
{
    for (const QNetworkCookie &c : cookies) {
        if (c.name() == name)
            return c;
    }
    return std::nullopt;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QList<QNetworkCookie> spied(const QSignalSpy &spy)
{
    QList<QNetworkCookie> out;
    for (const auto &args : spy)
        out.append(args.at(0).value<QNetworkCookie>());
    return out;
}

} // namespace

class TestCookieMirror : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void persistenceRoundTrip()
    {
        QTemporaryDir dir;
        QNetworkCookie session = makeCookie("torvane_session", "abc", QStringLiteral("app.kov.ai"));
        session.setHttpOnly(true);
        session.setSecure(true);
        session.setSameSitePolicy(QNetworkCookie::SameSite::Lax);
        const QNetworkCookie scoped = makeCookie("scoped", "x=y", QStringLiteral(".kov.ai"), QStringLiteral("/api"));
        QNetworkCookie browserSession("temporary", "1");
        browserSession.setDomain(QStringLiteral("app.kov.ai"));
        browserSession.setPath(QStringLiteral("/"));
        {
            SessionCookieMirror mirror(dir.path());
            mirror.storeCookies({session, scoped, browserSession});
            QCOMPARE(names(mirror.allCookies()), (QStringList{"torvane_session", "scoped", "temporary"}));
        }

        struct stat info
        { };
        QCOMPARE(::stat(QFile::encodeName(dir.filePath(SessionCookieMirror::fileName())).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0600));

        SessionCookieMirror loaded(dir.path());
        const auto cookies = loaded.allCookies();
        // Cookies without an expiry date end with the browser session.
        QCOMPARE(names(cookies), (QStringList{"torvane_session", "scoped"}));
        const QNetworkCookie back = *find(cookies, "torvane_session");
        QCOMPARE(back.value(), QByteArray("abc"));
        QCOMPARE(back.domain(), QStringLiteral("app.kov.ai")); // still host-only
        QVERIFY(back.isHttpOnly());
        QVERIFY(back.isSecure());
        QCOMPARE(back.sameSitePolicy(), QNetworkCookie::SameSite::Lax);
        QCOMPARE(back.expirationDate().toSecsSinceEpoch(), session.expirationDate().toSecsSinceEpoch());
        const QNetworkCookie scopedBack = *find(cookies, "scoped");
        QCOMPARE(scopedBack.value(), QByteArray("x=y"));
        QCOMPARE(scopedBack.domain(), QStringLiteral(".kov.ai"));
        QCOMPARE(scopedBack.path(), QStringLiteral("/api"));
    }

    void sessionCookiesPersistWhenAsked()
    {
        QTemporaryDir dir;
        QNetworkCookie browserSession("temporary", "1");
        browserSession.setDomain(QStringLiteral("app.kov.ai"));
        browserSession.setPath(QStringLiteral("/"));
        {
            SessionCookieMirror mirror(dir.path(), true);
            mirror.storeCookies({browserSession});
        }
        SessionCookieMirror loaded(dir.path(), true);
        QCOMPARE(names(loaded.allCookies()), QStringList{"temporary"});
        SessionCookieMirror ordinary(dir.path());
        QVERIFY(ordinary.allCookies().isEmpty());
    }

    void expiredAndBrokenEntriesDroppedOnLoad()
    {
        QTemporaryDir dir;
        const QByteArray future = QDateTime::currentDateTimeUtc().addDays(3).toString(Qt::RFC2822Date).toLatin1();
        const QJsonObject root{
            {QStringLiteral("version"), 1},
            {QStringLiteral("cookies"),
             QJsonArray{QStringLiteral("old=1; expires=Thu, 01-Jan-2015 00:00:00 GMT; domain=kov.ai; path=/"),
                        QString::fromLatin1("new=2; expires=" + future + "; domain=kov.ai; path=/"),
                        QStringLiteral("nodomain=3; expires=") + QString::fromLatin1(future), 42}}};
        const QString path = dir.filePath(SessionCookieMirror::fileName());
        writeFile(path, QJsonDocument(root).toJson());

        SessionCookieMirror mirror(dir.path());
        QCOMPARE(names(mirror.allCookies()), QStringList{"new"});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray rewritten = file.readAll();
        QVERIFY(!rewritten.contains("old=1"));
        QVERIFY(rewritten.contains("new=2"));
    }

    void unreadableFileStartsEmpty_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("torvane_session=abc");
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("other version") << QByteArray("{\"version\":2,\"cookies\":[]}");
        QTest::newRow("cookies not a list") << QByteArray("{\"version\":1,\"cookies\":\"a=1\"}");
    }
    void unreadableFileStartsEmpty()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        writeFile(dir.filePath(SessionCookieMirror::fileName()), content);
        SessionCookieMirror mirror(dir.path());
        QVERIFY(mirror.allCookies().isEmpty());
        mirror.storeCookies({makeCookie("a", "1", QStringLiteral("kov.ai"))});
        SessionCookieMirror again(dir.path());
        QCOMPARE(names(again.allCookies()), QStringList{"a"});
    }

    void expiredCookieDeletesItsNamesake()
    {
        QTemporaryDir dir;
        SessionCookieMirror mirror(dir.path());
        QSignalSpy changed(&mirror, &SessionCookieMirror::cookiesChanged);
        mirror.storeCookies({makeCookie("torvane_session", "abc", QStringLiteral("127.0.0.1")),
                             makeCookie("keep", "1", QStringLiteral("127.0.0.1"))});
        QNetworkCookie cleared = makeCookie("torvane_session", "", QStringLiteral("127.0.0.1"));
        cleared.setExpirationDate(QDateTime::currentDateTimeUtc().addSecs(-1));
        mirror.storeCookies({cleared});
        QCOMPARE(names(mirror.allCookies()), QStringList{"keep"});
        QCOMPARE(changed.size(), 2);
        // Re-storing what is already held changes nothing.
        mirror.storeCookies({makeCookie("keep", "1", QStringLiteral("127.0.0.1"))});
        QCOMPARE(changed.size(), 2);
        SessionCookieMirror loaded(dir.path());
        QCOMPARE(names(loaded.allCookies()), QStringList{"keep"});
    }

    void capsEvictOldestAndKeepTheSessionLongest()
    {
        QTemporaryDir dir;
        SessionCookieMirror mirror(dir.path());
        mirror.setEvictedLast([](const QNetworkCookie &c) { return c.name() == "torvane_session"; });
        mirror.storeCookies({makeCookie("torvane_session", "s", QStringLiteral("app.kov.ai"))});
        // A server fills its domain (host and domain cookies count together) beyond the cap.
        QList<QNetworkCookie> flood;
        for (int i = 0; i < 200; ++i)
            flood.append(makeCookie("f" + QByteArray::number(i), "1",
                                    i % 2 ? QStringLiteral(".kov.ai") : QStringLiteral("www.kov.ai")));
        mirror.storeCookies({makeCookie("other", "1", QStringLiteral("example.com"))});
        mirror.storeCookies(flood);
        const auto all = mirror.allCookies();
        int onKov = 0;
        for (const QNetworkCookie &c : all)
            onKov += SessionCookieMirror::bareDomain(c.domain()).endsWith(QLatin1String("kov.ai")) ? 1 : 0;
        QCOMPARE(onKov, SessionCookieMirror::MaximumCookiesPerDomain);
        QVERIFY(find(all, "torvane_session"));
        QVERIFY(find(all, "other"));
        // The oldest of the flood went first, the newest stayed.
        QVERIFY(!find(all, "f0"));
        QVERIFY(!find(all, "f20"));
        QVERIFY(find(all, "f21"));
        QVERIFY(find(all, "f199"));
        // The file holds what the mirror holds.
        SessionCookieMirror reread(dir.path());
        QCOMPARE(reread.allCookies().size(), all.size());
    }

    void capGroups_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("group");
        QTest::newRow("host") << "app.kov.ai"
                              << "kov.ai";
        QTest::newRow("domain cookie") << ".kov.ai"
                                       << "kov.ai";
        QTest::newRow("public suffix below") << "a.b.example.co.uk"
                                             << "example.co.uk";
        QTest::newRow("IPv4") << "127.0.0.1"
                              << "127.0.0.1";
        QTest::newRow("localhost") << "localhost"
                                   << "localhost";
    }
    void capGroups()
    {
        QFETCH(QString, domain);
        QFETCH(QString, group);
        QCOMPARE(SessionCookieMirror::capGroup(domain), group);
    }

    void totalCap()
    {
        QTemporaryDir dir;
        SessionCookieMirror mirror(dir.path());
        QList<QNetworkCookie> many;
        for (int i = 0; i < SessionCookieMirror::MaximumCookies + 50; ++i)
            many.append(makeCookie("c", "1", QStringLiteral("d%1.com").arg(i)));
        mirror.storeCookies(many);
        QCOMPARE(mirror.allCookies().size(), SessionCookieMirror::MaximumCookies);
    }

    // A FIFO (or anything but a regular file) in the file's place must not block start-up.
    void fifoInPlaceOfTheFileStartsEmpty()
    {
        QTemporaryDir dir;
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(SessionCookieMirror::fileName())).constData(), 0600), 0);
        SessionCookieMirror mirror(dir.path());
        QVERIFY(mirror.allCookies().isEmpty());
    }

    void largeFileLoadsWithinTheCaps()
    {
        QTemporaryDir dir;
        QJsonArray entries;
        for (int i = 0; i < 20000; ++i) {
            const QNetworkCookie c
                = makeCookie("c" + QByteArray::number(i % 10000), "v", QStringLiteral("h%1.example.test").arg(i % 100));
            entries.append(QString::fromLatin1(c.toRawForm()));
        }
        writeFile(dir.filePath(SessionCookieMirror::fileName()),
                  QJsonDocument(QJsonObject{{"version", 1}, {"cookies", entries}}).toJson());
        SessionCookieMirror mirror(dir.path());
        // 10,000 distinct cookies on 100 hosts of one registrable domain: the later duplicate
        // wins, and the domain cap holds.
        QCOMPARE(mirror.allCookies().size(), SessionCookieMirror::MaximumCookiesPerDomain);
    }

    // ---- with the real web cookie store of an off-the-record profile ----

    // Until the profile's network context is up (no page has loaded), the engine holds every
    // write and says nothing, so the completion must not wait for it.
    void storeNotUpYetDoesNotHoldTheCompletion()
    {
        QTemporaryDir dir;
        QWebEngineProfile profile;
        SessionCookieMirror mirror(dir.path());
        mirror.setStoreWaitLimit(std::chrono::milliseconds(60000));
        mirror.attach(profile.cookieStore());
        bool done = false;
        mirror.storeCookies({makeCookie("torvane_session", "s", QStringLiteral("localhost"))}, [&] { done = true; });
        QVERIFY(!done);
        QTRY_VERIFY_WITH_TIMEOUT(done, Patience);
        QVERIFY(!mirror.isWebStoreLive());

        // The held write reaches pages once one loads.
        Standin::Service service;
        QVERIFY(service.listen() != 0);
        QWebEnginePage page(&profile);
        QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
        page.load(QUrl(QStringLiteral("http://localhost:%1/agent.html").arg(service.port())));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, Patience);
        QCOMPARE(service.requests(QStringLiteral("/agent.html")).first().header("Cookie"),
                 QByteArray("torvane_session=s"));
        QTRY_VERIFY_WITH_TIMEOUT(mirror.isWebStoreLive(), Patience);
    }

    // A reply that sets many cookies with the web store attached: the session stays in both.
    void sessionSurvivesAFloodWithTheWebStore()
    {
        Standin::Service service;
        QVERIFY(service.listen() != 0);
        QTemporaryDir dir;
        QWebEngineProfile profile;
        QWebEnginePage page(&profile);
        QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
        const QString base = QStringLiteral("http://localhost:%1").arg(service.port());
        page.load(QUrl(base + QStringLiteral("/agent.html")));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, Patience);
        SessionCookieMirror mirror(dir.path());
        mirror.setEvictedLast([](const QNetworkCookie &c) { return c.name() == "torvane_session"; });
        mirror.attach(profile.cookieStore());
        mirror.noteWebStoreLive();
        bool stored = false;
        mirror.storeCookies({makeCookie("torvane_session", "s", QStringLiteral("localhost"))}, [&] { stored = true; });
        QTRY_VERIFY_WITH_TIMEOUT(stored, Patience);

        for (int round = 0; round < 2; ++round) {
            QList<QNetworkCookie> flood;
            for (int i = 0; i < 120; ++i)
                flood.append(makeCookie("r" + QByteArray::number(round) + "c" + QByteArray::number(i), "1",
                                        QStringLiteral("localhost")));
            // The server refreshes the session in the same reply.
            flood.insert(60, makeCookie("torvane_session", "s", QStringLiteral("localhost")));
            stored = false;
            mirror.storeCookies(flood, [&] { stored = true; });
            QTRY_VERIFY_WITH_TIMEOUT(stored, Patience);
        }
        // Whatever the web store reports afterwards, the session stays.
        QTest::qWait(500);
        QVERIFY(find(mirror.allCookies(), "torvane_session"));
        QVERIFY(mirror.allCookies().size() <= SessionCookieMirror::MaximumCookiesPerDomain);
        loaded.clear();
        page.load(QUrl(base + QStringLiteral("/agent.html?after")));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, Patience);
        const QByteArray sent = service.requests(QStringLiteral("/agent.html")).last().header("Cookie");
        QVERIFY2(sent.contains("torvane_session=s"), sent.left(200).constData());
    }

    // The server renews the session (same value, later expiry) in a reply that sets 95
    // cookies while the web store is attached. The store reports each overwrite as the
    // removal of its earlier copy, then the addition: the mirror must hold the session all
    // along, or a request sent in between goes without it and the user is signed out.
    // Repeated, as the fault showed in some runs only.
    void sessionRenewedAmongManyCookiesNeverLeavesTheMirror()
    {
        Standin::Service service;
        QVERIFY(service.listen() != 0);
        QTemporaryDir dir;
        QWebEngineProfile profile;
        QWebEnginePage page(&profile);
        QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
        const QString base = QStringLiteral("http://localhost:%1").arg(service.port());
        page.load(QUrl(base + QStringLiteral("/agent.html")));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, Patience);
        SessionCookieMirror mirror(dir.path());
        mirror.setEvictedLast([](const QNetworkCookie &c) { return c.name() == "torvane_session"; });
        mirror.attach(profile.cookieStore());
        mirror.noteWebStoreLive();
        bool stored = false;
        mirror.storeCookies({makeCookie("torvane_session", "s", QStringLiteral("localhost"))}, [&] { stored = true; });
        QTRY_VERIFY_WITH_TIMEOUT(stored, Patience);

        int withoutSession = 0;
        connect(&mirror, &SessionCookieMirror::cookiesChanged, this, [&] {
            if (!find(mirror.allCookies(), "torvane_session"))
                ++withoutSession;
        });
        QSignalSpy removed(profile.cookieStore(), &QWebEngineCookieStore::cookieRemoved);
        for (int round = 0; round < 14; ++round) {
            QList<QNetworkCookie> reply;
            for (int i = 0; i < 94; ++i)
                reply.append(
                    makeCookie("c" + QByteArray::number(i), QByteArray::number(round), QStringLiteral("localhost")));
            QNetworkCookie renewed = makeCookie("torvane_session", "s", QStringLiteral("localhost"));
            renewed.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(30).addSecs(60 * (round + 1)));
            reply.insert(47, renewed);
            const qsizetype removals = removed.size();
            stored = false;
            mirror.storeCookies(reply, [&] { stored = true; });
            QTRY_VERIFY_WITH_TIMEOUT(stored, Patience);
            // Every overwrite's removal has been reported (the session's included).
            QTRY_VERIFY_WITH_TIMEOUT(removed.size() >= removals + (round == 0 ? 1 : 95), Patience);
            QVERIFY2(withoutSession == 0, qPrintable(QStringLiteral("round %1").arg(round)));
        }
        QTest::qWait(200);
        QCOMPARE(withoutSession, 0);
        QCOMPARE(find(mirror.allCookies(), "torvane_session")->value(), QByteArray("s"));
        loaded.clear();
        page.load(QUrl(base + QStringLiteral("/agent.html?after")));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, Patience);
        const QByteArray sent = service.requests(QStringLiteral("/agent.html")).last().header("Cookie");
        QVERIFY2(sent.contains("torvane_session=s"), sent.left(200).constData());
    }

    // A page's own fetch renews the session with the same value (a later expiry): the engine
    // reports the overwrite as the removal of the old copy, then the addition of the new, and no
    // push of the mirror's is under way to tell it so. The mirror holds the session all along, or
    // a request the client sends in between goes without it. A reply that ends the session is
    // still followed.
    void sessionRenewedByAPagesOwnFetchNeverLeavesTheMirror()
    {
        Standin::Service service;
        QVERIFY(service.listen() != 0);
        service.script("GET", QStringLiteral("/renew"),
                       Standin::ScriptedReply::html(200, "ok").header(
                           "Set-Cookie", "torvane_session=s; Path=/; Max-Age=7200; HttpOnly; SameSite=Lax"));
        service.script("GET", QStringLiteral("/end"),
                       Standin::ScriptedReply::html(200, "ok").header(
                           "Set-Cookie", "torvane_session=; Path=/; Max-Age=0; Expires=Thu, 01 Jan 1970 00:00:00 GMT"));
        QTemporaryDir dir;
        QWebEngineProfile profile;
        QWebEnginePage page(&profile);
        QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
        const QString base = QStringLiteral("http://localhost:%1").arg(service.port());
        page.load(QUrl(base + QStringLiteral("/agent.html")));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, Patience);
        SessionCookieMirror mirror(dir.path());
        mirror.attach(profile.cookieStore());
        mirror.noteWebStoreLive();
        bool stored = false;
        QNetworkCookie session = makeCookie("torvane_session", "s", QStringLiteral("localhost"));
        session.setHttpOnly(true);
        mirror.storeCookies({session}, [&] { stored = true; });
        QTRY_VERIFY_WITH_TIMEOUT(stored, Patience);

        int withoutSession = 0;
        connect(&mirror, &SessionCookieMirror::cookiesChanged, this, [&] {
            if (!find(mirror.allCookies(), "torvane_session"))
                ++withoutSession;
        });
        QSignalSpy removed(profile.cookieStore(), &QWebEngineCookieStore::cookieRemoved);
        QSignalSpy added(profile.cookieStore(), &QWebEngineCookieStore::cookieAdded);
        for (int round = 0; round < 3; ++round) {
            const qsizetype removals = removed.size();
            const qsizetype additions = added.size();
            page.runJavaScript(QStringLiteral("fetch('/renew', {credentials: 'include'})"));
            // The overwrite has been reported whole: its removal and its addition.
            QTRY_VERIFY_WITH_TIMEOUT(removed.size() > removals && added.size() > additions, Patience);
            QVERIFY2(withoutSession == 0, qPrintable(QStringLiteral("round %1").arg(round)));
            QVERIFY(find(mirror.allCookies(), "torvane_session"));
        }
        const auto renewed = find(mirror.allCookies(), "torvane_session");
        QVERIFY(renewed && renewed->value() == "s");
        QVERIFY(renewed->expirationDate() > QDateTime::currentDateTimeUtc().addSecs(3600));

        // A reply that ends the session takes it out.
        page.runJavaScript(QStringLiteral("fetch('/end', {credentials: 'include'})"));
        QTRY_VERIFY_WITH_TIMEOUT(!find(mirror.allCookies(), "torvane_session"), Patience);
        SessionCookieMirror reread(dir.path());
        QVERIFY(!find(reread.allCookies(), "torvane_session"));
    }

    // The engine keeps in its own database what it reported holding, so a later start pushes
    // only what it lacks: re-setting an unchanged cookie would make it rewrite that database.
    // It writes that database some time after its report, though: a database not written since
    // (the program was killed in between) may lack the reported cookie, which is pushed again.
    void pushesOnlyWhatTheWebStoreLacks_data()
    {
        QTest::addColumn<bool>("writtenSinceReport");
        QTest::newRow("database written since the report") << true;
        QTest::newRow("database older than the report") << false;
    }
    void pushesOnlyWhatTheWebStoreLacks()
    {
        QFETCH(bool, writtenSinceReport);
        Standin::Service service;
        QVERIFY(service.listen() != 0);
        const QString pageBase = QStringLiteral("http://localhost:%1").arg(service.port());
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("profile"));
        QWebEngineProfile profile(QStringLiteral("mirror-push"));
        profile.setPersistentStoragePath(folder);
        profile.setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
        QWebEngineCookieStore *store = profile.cookieStore();
        QWebEnginePage page(&profile);
        QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
        page.load(QUrl(pageBase + QStringLiteral("/agent.html")));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, Patience);
        {
            SessionCookieMirror first(folder);
            first.attach(store);
            first.noteWebStoreLive();
            bool stored = false;
            first.storeCookies({makeCookie("torvane_session", "s", QStringLiteral("localhost"))},
                               [&] { stored = true; });
            QTRY_VERIFY_WITH_TIMEOUT(stored, Patience);
        }
        const QString database = QDir(folder).filePath(SessionCookieMirror::webStoreFileName());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(database), Patience);
        {
            // The engine writes its database up to half a minute after its report.
            QFile file(database);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const QDateTime now = QDateTime::currentDateTime();
            QVERIFY(file.setFileTime(writtenSinceReport ? now.addSecs(1) : now.addSecs(-60),
                                     QFileDevice::FileModificationTime));
        }
        {
            // Written while no web store was attached (a reply before the first page, or an
            // earlier version): the store has not reported it.
            SessionCookieMirror offline(folder);
            offline.storeCookies({makeCookie("fresh", "1", QStringLiteral("localhost"))});
        }

        QSignalSpy added(store, &QWebEngineCookieStore::cookieAdded);
        QSignalSpy removed(store, &QWebEngineCookieStore::cookieRemoved);
        SessionCookieMirror later(folder);
        later.attach(store);
        QTRY_VERIFY_WITH_TIMEOUT(find(spied(added), "fresh"), Patience);
        // A page load after the attach: whatever was pushed has been applied by then.
        loaded.clear();
        page.load(QUrl(pageBase + QStringLiteral("/agent.html?later")));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, Patience);
        const QByteArray sent = service.requests(QStringLiteral("/agent.html")).last().header("Cookie");
        QVERIFY2(sent.contains("torvane_session=s") && sent.contains("fresh=1"), sent.constData());
        QStringList pushed = names(spied(added));
        pushed.sort();
        QStringList expected{QStringLiteral("fresh")};
        if (!writtenSinceReport)
            expected.append(QStringLiteral("torvane_session"));
        QCOMPARE(pushed, expected);
        if (writtenSinceReport)
            QVERIFY(removed.isEmpty());
    }

    void sharesOneSessionWithTheWebStore()
    {
        Standin::Service service;
        QVERIFY(service.listen() != 0);
        const QString pageBase = QStringLiteral("http://localhost:%1").arg(service.port());
        QTemporaryDir dir;
        {
            SessionCookieMirror seed(dir.path());
            QNetworkCookie session = makeCookie("torvane_session", "from-disk", QStringLiteral("localhost"));
            session.setHttpOnly(true);
            // The web store accepts a domain cookie only for a registrable domain.
            seed.storeCookies({session, makeCookie("wide", "1", QStringLiteral(".example.com"))});
        }

        QWebEngineProfile profile; // off the record
        QWebEnginePage page(&profile);
        QWebEngineCookieStore *store = profile.cookieStore();
        QSignalSpy added(store, &QWebEngineCookieStore::cookieAdded);
        QSignalSpy removed(store, &QWebEngineCookieStore::cookieRemoved);
        // The store answers once the profile's network context is up, which a first load brings.
        QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
        page.load(QUrl(pageBase + QStringLiteral("/agent.html")));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, Patience);
        QVERIFY(!service.requests().first().hasHeader("Cookie"));
        SessionCookieMirror mirror(dir.path());
        mirror.attach(store);

        // The loaded cookies reach the web store with their host-only or domain form intact.
        QTRY_COMPARE_WITH_TIMEOUT(added.size(), 2, Patience);
        const auto reported = spied(added);
        QCOMPARE(find(reported, "torvane_session")->domain(), QStringLiteral("localhost"));
        QCOMPARE(find(reported, "wide")->domain(), QStringLiteral(".example.com"));

        // A page of the service sends the same session the requests send.
        loaded.clear();
        page.load(QUrl(pageBase + QStringLiteral("/agent.html?again")));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, Patience);
        const auto pageRequests = service.requests(QStringLiteral("/agent.html"));
        QCOMPARE(pageRequests.size(), qsizetype(2));
        const QByteArray pageCookies = pageRequests.last().header("Cookie");
        QCOMPARE(pageCookies, QByteArray("torvane_session=from-disk"));

        // A reply's cookie is in the web store by the time the completion runs.
        added.clear();
        bool stored = false;
        QNetworkCookie refreshed = makeCookie("torvane_session", "refreshed", QStringLiteral("localhost"));
        mirror.storeCookies({refreshed}, [&] {
            const auto now = spied(added);
            stored = find(now, "torvane_session") && find(now, "torvane_session")->value() == "refreshed";
        });
        QVERIFY(!stored);
        QTRY_VERIFY_WITH_TIMEOUT(stored, Patience);
        // The overwrite's removal of the old value does not take the new one out of the mirror.
        QTRY_VERIFY_WITH_TIMEOUT(!removed.isEmpty(), Patience);
        QCOMPARE(find(mirror.allCookies(), "torvane_session")->value(), QByteArray("refreshed"));

        // Cookies that pages receive reach the mirror.
        service.script(
            "GET", QStringLiteral("/page-sets"),
            Standin::ScriptedReply::html(200, "<p>hi</p>").header("Set-Cookie", "pageset=7; Path=/; Max-Age=3600"));
        loaded.clear();
        page.load(QUrl(pageBase + QStringLiteral("/page-sets")));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, Patience);
        QTRY_VERIFY_WITH_TIMEOUT(find(mirror.allCookies(), "pageset"), Patience);
        QCOMPARE(find(mirror.allCookies(), "pageset")->domain(), QStringLiteral("localhost"));

        // Deleting by predicate empties both stores of the session alone.
        removed.clear();
        bool deleted = false;
        mirror.deleteCookies([](const QNetworkCookie &c) { return c.name() == "torvane_session"; },
                             [&] { deleted = true; });
        QTRY_VERIFY_WITH_TIMEOUT(deleted, Patience);
        QVERIFY(find(spied(removed), "torvane_session"));
        QVERIFY(!find(mirror.allCookies(), "torvane_session"));
        QVERIFY(find(mirror.allCookies(), "wide"));
        loaded.clear();
        page.load(QUrl(pageBase + QStringLiteral("/agent.html")));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, Patience);
        const QByteArray after = service.requests(QStringLiteral("/agent.html")).last().header("Cookie");
        QVERIFY(!after.contains("torvane_session"));
        QVERIFY(after.contains("pageset=7"));

        // And the file agrees.
        SessionCookieMirror reread(dir.path());
        QVERIFY(!find(reread.allCookies(), "torvane_session"));
        QVERIFY(find(reread.allCookies(), "pageset"));
    }
};

KOV_TEST_MAIN(TestCookieMirror)
#include "tst_cookiemirror.moc"
