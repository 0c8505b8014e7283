/*
 * Tests web profile storage on real folders and page scripts in a real web engine. The first test
 * moves files from an earlier folder into the current one and loads no page. The other two load a
 * page, one from a local service and one from a string, and poll until the engine has caught up,
 * since loading is asynchronous. Both release the views before the objects that made them go out
 * of scope.
 */
#include "host/pageresources.h"
#include "host/webprofile.h"
#include "host/webviewhandle.h"
#include "standinservice.h"
#include "support/acceptingdelegate.h"
#include "support/realengine.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickWebEngineProfile>
#include <QTemporaryDir>

namespace {

// Upper limit in milliseconds for each wait, so 20 seconds. The waits poll and end as soon as
// their condition holds, so a large value costs time only on failure.
constexpr int Patience = 20000;

void writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile creates the file but not its folders, so nested paths such as Local Storage/leveldb
    // need them made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    // A missing file and an empty one both read as empty bytes, so the tests compare with
    // non-empty content to prove that a file exists.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The web profile keeps everything in one folder, and still has what an earlier version kept
// in a second one.
class TestWebProfile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void earlierFolderIsAdopted_data()
    {
        QTest::addColumn<bool>("conflict");
        QTest::newRow("nothing in the way") << false;
        QTest::newRow("an entry both have") << true;
    }

    void earlierFolderIsAdopted()
    {
        QFETCH(bool, conflict);
        QTemporaryDir dir;
        // Two levels deep, so the test can also see whether the parent folder goes once it is
        // empty.
        const QString earlier = dir.filePath(QStringLiteral("QtWebEngine/workspace"));
        const QString current = dir.filePath(QStringLiteral("webengine"));
        writeFile(earlier + QStringLiteral("/History"), "history");
        writeFile(earlier + QStringLiteral("/Preferences"), "{\"earlier\":true}");
        writeFile(earlier + QStringLiteral("/Local Storage/leveldb/000003.log"), "storage");
        writeFile(current + QStringLiteral("/Cookies"), "current cookies");
        if (conflict)
            writeFile(earlier + QStringLiteral("/Cookies"), "earlier cookies");

        WebProfile::adoptEarlierStorage(earlier, current);

        QCOMPARE(readFile(current + QStringLiteral("/History")), QByteArray("history"));
        QCOMPARE(readFile(current + QStringLiteral("/Preferences")), QByteArray("{\"earlier\":true}"));
        QCOMPARE(readFile(current + QStringLiteral("/Local Storage/leveldb/000003.log")), QByteArray("storage"));
        // What the current folder has is never replaced; what could not move stays put.
        QCOMPARE(readFile(current + QStringLiteral("/Cookies")), QByteArray("current cookies"));
        if (conflict) {
            QCOMPARE(readFile(earlier + QStringLiteral("/Cookies")), QByteArray("earlier cookies"));
        } else {
            QVERIFY(!QFileInfo::exists(earlier));
            QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("QtWebEngine"))));
        }

        // Nothing left to adopt: a second run changes nothing.
        WebProfile::adoptEarlierStorage(dir.filePath(QStringLiteral("missing")), current);
        QCOMPARE(readFile(current + QStringLiteral("/History")), QByteArray("history"));
    }

    void onePageKeepsEverythingInTheProfileFolder()
    {
        // This path is not derived from the temporary folder, so remains of a previous run are
        // cleared first; otherwise the last check would find them.
        const QString split = WebProfile::earlierSplitStoragePath();
        QDir(split).removeRecursively();
        Standin::Service service;
        QVERIFY(service.listen() != 0);
        QTemporaryDir dir;
        const QString storage = dir.filePath(QStringLiteral("data"));
        {
            WebProfile profile(storage, dir.filePath(QStringLiteral("cache")));
            QCOMPARE(profile.quickProfile()->persistentStoragePath(), storage);
            // An off-the-record profile keeps its data in memory, and the storage folder would
            // stay unused.
            QVERIFY(!profile.quickProfile()->isOffTheRecord());
            QQmlEngine engine;
            WebEngineViewFactory views(&profile);
            views.setQmlEngine(&engine);
            std::unique_ptr<WebViewHandle> view(views.makeMainWebView(nullptr));
            AcceptingDelegate delegate;
            view->setDelegate(&delegate);
            view->load(QUrl(service.baseUrl().toString() + QStringLiteral("/agent.html")));
            // Both halves are needed: isLoading() may still be false before the load begins, and a
            // request alone does not mean that the page has finished.
            QTRY_VERIFY_WITH_TIMEOUT(service.requests().size() >= 1 && !view->isLoading(), Patience);
            // The engine has set the profile up on disk by the time its cookie database exists.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(storage + QStringLiteral("/Cookies")), Patience);
            views.releaseViews();
        }
        // Checked after the block, when the profile is gone, so files written during its shutdown
        // count too. On failure the message lists what the folder holds.
        QVERIFY2(!QFileInfo::exists(split),
                 qPrintable(QDir(split).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).join(QLatin1Char(' '))));
    }

    // A page the client writes loads its scripts from the client, also from an https page;
    // an address nothing was published at serves nothing.
    void pagesRunTheScriptsTheClientPublishes_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("outcome");
        // The page text is handed over as a string, so the page itself is not fetched from the
        // base, which only gives it an http or https origin.
        QTest::newRow("http page") << "http://127.0.0.1:9/"
                                   << "/published.js"
                                   << "ran";
        QTest::newRow("https page") << "https://kov.example/"
                                    << "/published.js"
                                    << "ran";
        QTest::newRow("query ignored") << "https://kov.example/"
                                       << "/published.js?v=2"
                                       << "ran";
        QTest::newRow("never published") << "https://kov.example/"
                                         << "/missing.js"
                                         << "failed";
    }

    void pagesRunTheScriptsTheClientPublishes()
    {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QString, outcome);
        const QUrl published = PageResources::publish(
            QStringLiteral("test"), QStringLiteral("/published.js"), QByteArrayLiteral("text/javascript;charset=utf-8"),
            [] {
                // The bytes c3 a4 are one ä in UTF-8. NFD splits it into a letter and a mark, so
                // rän has length 4. Read as Latin-1, the two bytes would be two characters, one of
                // which splits as well, giving 5 and 'bad text'.
                return QByteArrayLiteral(
                    "window.outcome = 'r\xc3\xa4n'.normalize('NFD').length === 4 ? 'ran' : 'bad text';");
            });
        QCOMPARE(published, QUrl(QStringLiteral("torvane-page://test/published.js")));
        TestSupport::RealWebEngine engine;
        std::unique_ptr<WebViewHandle> view(engine.views.makeMainWebView(nullptr));
        AcceptingDelegate delegate;
        view->setDelegate(&delegate);
        // The first script sets 'none', so an answer taken before the second script has run or
        // failed matches no row and the poll goes on.
        view->loadHtml(
            QStringLiteral("<!doctype html><script>window.outcome = 'none';</script>"
                           "<script src=\"torvane-page://test%1\" onerror=\"window.outcome = 'failed'\"></script>")
                .arg(path),
            QUrl(base));
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::evaluate(view.get(), QStringLiteral("window.outcome")), outcome,
                                  Patience);
        engine.views.releaseViews();
    }
};

KOV_TEST_MAIN(TestWebProfile)
#include "tst_webprofile.moc"
