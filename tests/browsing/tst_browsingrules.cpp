/*
 * Checks the free functions and small value types of BrowsingRules by feeding them literal input
 * and comparing what they return. For a test slot with a matching "_data" slot, Qt Test runs the
 * "_data" slot first to fill a table, then runs the test once per row, with QFETCH reading the
 * columns by name. The slots share no changing state, so a row can be added or moved without
 * affecting another. Two helpers supply input: one turns quoted text into JSON, the other encodes
 * a real JPEG in memory.
 */
#include "browsing/browsingrules.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>
#include <QtTest>

using namespace BrowsingRules;

namespace {

// JSON written with single quotes, for readable tables.
QByteArray q(const char *text)
{
    // Every single quote is replaced, so an apostrophe inside a value would end that JSON string
    // early.
    return QByteArray(text).replace('\'', '"');
}

const QString search = QStringLiteral("search.test");

QByteArray jpegBytes()
{
    // A new QImage has uninitialised pixels, so the fill is what gives the encoder defined
    // content. Encoding at run time relies on Qt's JPEG support being available to the test.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

} // namespace

// The browser's and the desktop actions' decisions, each over a table of cases.
class TestBrowsingRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds tests through the private slots, so a new slot here runs without being
    // registered. The column names and types must match the QFETCH lines of the test, because the
    // lookup happens at run time.
    void browserURL_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected"); // empty: nothing loads
        QTest::newRow("bare host with blanks") << "  example.com \n"
                                               << "https://example.com";
        QTest::newRow("host, path and query") << "example.com/a/b?x=1"
                                              << "https://example.com/a/b?x=1";
        QTest::newRow("http as typed") << "http://example.com/x"
                                       << "http://example.com/x";
        QTest::newRow("upper-case scheme") << "HTTP://Example.com/Path"
                                           << "http://example.com/Path";
        // A dot is what separates an address from a search here: with none, even host:port text is
        // searched for, and its colon arrives as %3A.
        QTest::newRow("host and port without a dot") << "localhost:3000"
                                                     << "https://search.test/search?q=localhost%3A3000";
        QTest::newRow("several words") << "kov ai pricing"
                                       << "https://search.test/search?q=kov%20ai%20pricing";
        // A blank between words outweighs the dot, so this is a search and not a host.
        QTest::newRow("dotted with a blank") << "see example.com"
                                             << "https://search.test/search?q=see%20example.com";
        // Characters with a meaning inside a query must be escaped. An unescaped & or # would cut
        // the search text short, and a bare + could be read as a blank.
        QTest::newRow("plus, ampersand, equals, hash") << "c++ & more =#1"
                                                       << "https://search.test/search?q=c%2B%2B%20%26%20more%20%3D%231";
        // Unlike the blank above, an inner tab does not turn dotted text into a search; the result
        // is no address at all.
        QTest::newRow("tab inside dotted text") << "foo\t.com"
                                                << "";
        QTest::newRow("other scheme, dotted") << "ftp://x.y"
                                              << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blank") << " \t\n "
                               << "";
    }
    void browserURL()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        // The qualifier is required: inside this class the plain name finds the test slot of the
        // same name, which hides the function.
        const auto url = BrowsingRules::browserURL(typed, search);
        // A missing result is mapped to an empty string to match the table. FullyEncoded keeps
        // escapes such as %20 visible; the default formatting would show a blank instead and the
        // search rows would fail.
        QCOMPARE(url ? url->toString(QUrl::FullyEncoded) : QString(), expected);
    }

    void snapshotRule_data()
    {
        QTest::addColumn<QVariant>("pageTitle"); // invalid: none
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<bool>("managed");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("address");
        QTest::newRow("page title trimmed") << QVariant(" Inbox \n") << "Gmail" << false << "https://a.test/x"
                                            << "https://a.test/"
                                            << "Inbox"
                                            << "https://a.test/x";
        // A title of blanks counts as missing, and the fallback is trimmed in its turn.
        QTest::newRow("blank page title takes fallback") << QVariant("  ") << " Gmail " << false << ""
                                                         << "https://a.test/"
                                                         << "Gmail"
                                                         << "https://a.test/";
        // For a managed tab the requested address wins although the page is now at another one,
        // while the page title is still used.
        QTest::newRow("managed keeps requested address") << QVariant("Run") << "x" << true << "https://b.test/page"
                                                         << "https://a.test/control"
                                                         << "Run"
                                                         << "https://a.test/control";
        QTest::newRow("host without www") << QVariant() << " " << false << "https://www.shop.www.test/"
                                          << "https://a.test/"
                                          << "shop.test"
                                          << "https://www.shop.www.test/";
        QTest::newRow("requested host when no page") << QVariant() << "" << false << ""
                                                     << "https://www.a.test/x"
                                                     << "a.test"
                                                     << "https://www.a.test/x";
        // about:blank has no host, so the title falls through to the fixed text.
        QTest::newRow("nothing left") << QVariant() << "" << false << ""
                                      << "about:blank"
                                      << "New tab"
                                      << "about:blank";
    }
    void snapshotRule()
    {
        QFETCH(QVariant, pageTitle);
        QFETCH(QString, fallback);
        QFETCH(bool, managed);
        QFETCH(QString, current);
        QFETCH(QString, requested);
        QFETCH(QString, title);
        QFETCH(QString, address);
        const QUuid id = QUuid::createUuid();
        // The initialiser is positional: id, page title, fallback, managed flag, current address,
        // requested address, loading flag. An invalid QVariant becomes nullopt, which keeps "no
        // title" distinct from a title that is empty or blank.
        const auto snap
            = snapshot({id, pageTitle.isValid() ? std::optional<QString>(pageTitle.toString()) : std::nullopt, fallback,
                        managed, QUrl(current), QUrl(requested), true});
        QCOMPARE(snap.title, title);
        QCOMPARE(snap.urlString, address);
        QCOMPARE(snap.id, id);
        QVERIFY(snap.isLoading);
    }

    void closeAndSwitch_data()
    {
        // "closed" is the index before closing and "left" is the number of tabs afterwards.
        // Closing index 2 of 5 leaves 4, and index 2 now holds the next tab; closing index 4
        // leaves no tab there, so the selection drops to 3, the new last index.
        QTest::addColumn<int>("closed");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("selected");
        QTest::newRow("index 2 of 5") << 2 << 4 << 2;
        QTest::newRow("last of 5") << 4 << 4 << 3;
        QTest::newRow("first of 2") << 0 << 1 << 0;
    }
    void closeAndSwitch()
    {
        QFETCH(int, closed);
        QFETCH(int, left);
        QFETCH(int, selected);
        QCOMPARE(selectionAfterClose(closed, left), selected);
    }

    void switching_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<int>("expected");
        QTest::newRow("previous from the first wraps") << 0 << 3 << true << 2;
        QTest::newRow("next from the last wraps") << 2 << 3 << false << 0;
        QTest::newRow("next in the middle") << 1 << 3 << false << 2;
        // An index of -1 is treated as 0 before the step: next gives 1 of 3, and previous in the
        // row below wraps from 0 to 1 of 2. Stepping from -1 itself would give 0 for next.
        QTest::newRow("no selection counts from 0") << -1 << 3 << false << 1;
        QTest::newRow("no selection, previous") << -1 << 2 << true << 1;
    }
    void switching()
    {
        QFETCH(int, selected);
        QFETCH(int, count);
        QFETCH(bool, previous);
        QFETCH(int, expected);
        QCOMPARE(switchedIndex(selected, count, previous), expected);
    }

    void pillSymbol_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("web mail") << "https://mail.google.com/mail/u/0/#inbox"
                                  << "envelope";
        // Both configured hosts occur in this address, the mail one in mixed case, and the mail
        // symbol must win.
        QTest::newRow("web mail mentioning the drive") << "https://MAIL.google.com/?next=drive.google.com"
                                                       << "envelope";
        // The match covers the query as well as the host and ignores case.
        QTest::newRow("linkedin in the query") << "https://example.com/?ref=LinkedIn"
                                               << "person.crop.square";
        QTest::newRow("drive") << "https://drive.google.com/drive/my-drive"
                               << "folder";
        QTest::newRow("anything else") << "https://example.com/"
                                       << "globe";
    }
    void pillSymbol()
    {
        QFETCH(QString, address);
        QFETCH(QString, symbol);
        QCOMPARE(
            BrowsingRules::pillSymbol(address, QStringLiteral("mail.google.com"), QStringLiteral("drive.google.com")),
            symbol);
    }

    void requestReading_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<bool>("external");
        // Only the id keeps its surrounding blanks; action and label are trimmed, and the
        // direction is accepted in upper case.
        QTest::newRow("all present") << q(
            "{'id':' A ','action':' openChromeURL ','label':'  Docs ','direction':'PREVIOUS','explicitExternal':true}")
                                     << " A "
                                     << "openChromeURL"
                                     << "Docs"
                                     << "previous" << true;
        // An id that is not text is replaced by the "fresh" value handed to the constructor.
        QTest::newRow("numeric id, missing keys") << q("{'id':7}") << "fresh"
                                                  << ""
                                                  << "page"
                                                  << "next" << false;
        // An empty id is still text, so it is kept. Values of the wrong type act like missing
        // ones: the number 3 as label gives the default "page", and the string 'true' does not set
        // the flag. An unknown direction becomes "next".
        QTest::newRow("empty id kept") << q(
            "{'id':'','action':5,'label':3,'direction':'back','explicitExternal':'true'}")
                                       << ""
                                       << ""
                                       << "page"
                                       << "next" << false;
    }
    void requestReading()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, id);
        QFETCH(QString, action);
        QFETCH(QString, label);
        QFETCH(QString, direction);
        QFETCH(bool, external);
        const DesktopActionRequest request(QJsonDocument::fromJson(body).object(), QStringLiteral("fresh"));
        QCOMPARE(request.id(), id);
        QCOMPARE(request.action(), action);
        QCOMPARE(request.text(QStringLiteral("label"), QStringLiteral("page")), label);
        QCOMPARE(request.direction(), direction);
        QCOMPARE(request.flag(QStringLiteral("explicitExternal")), external);
    }

    void webAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("https with blanks") << "  https://a.test/x " << true;
        QTest::newRow("upper-case scheme") << "HTTPS://A.test" << true;
        QTest::newRow("port and encoded query") << "http://127.0.0.1:39913/pages/alpha?title=Alpha%20page" << true;
        QTest::newRow("ftp") << "ftp://a.test" << false;
        QTest::newRow("no scheme") << "a.test" << false;
        QTest::newRow("not a URL") << "https://a b" << false;
        QTest::newRow("empty") << "" << false;
    }
    void webAddresses()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(webAddress(text).has_value(), valid);
    }

    void batch()
    {
        // Four entries cover reading and opening in turn: a non-object, a missing label, a blank
        // label with a padded address, and an address that is not text.
        QJsonArray tabs;
        tabs.append(QStringLiteral("not an object"));
        tabs.append(QJsonObject{{QStringLiteral("url"), QStringLiteral("https://a.test/")}});
        tabs.append(QJsonObject{{QStringLiteral("label"), QStringLiteral("  ")},
                                {QStringLiteral("url"), QStringLiteral(" https://www.b.test/ ")}});
        tabs.append(QJsonObject{{QStringLiteral("label"), QStringLiteral("Bad")}, {QStringLiteral("url"), 5}});
        const auto entries = desktopActionTabs(tabs);
        // Reading drops only the non-object. A missing label becomes "page", but blank text is
        // passed on untrimmed and a numeric address turns into an empty one, leaving the judgement
        // to batchToOpen.
        QCOMPARE(entries, (QList<TabEntry>{{"page", "https://a.test/"}, {"  ", " https://www.b.test/ "}, {"Bad", ""}}));
        const auto open
            = batchToOpen(entries, [](const QUrl &url) { return QStringLiteral("title of ") + url.host(); });
        // "Bad" falls out for its empty address. The callback supplies a title only for the blank
        // label, so "page" survives.
        QCOMPARE(open.size(), 2);
        QCOMPARE(open.at(0).label, QStringLiteral("page"));
        QCOMPARE(open.at(1).label, QStringLiteral("title of www.b.test"));
        // A value that is not an array yields an empty list.
        QVERIFY(desktopActionTabs(QJsonValue(QStringLiteral("tabs"))).isEmpty());
    }

    void batchTakesTheFirstTwelve_data()
    {
        QTest::addColumn<int>("invalidFirst");
        QTest::addColumn<int>("validAfter");
        QTest::addColumn<int>("opened");
        QTest::newRow("15 valid") << 0 << 15 << 12;
        // The limit of twelve counts entries before invalid ones are dropped, so the valid
        // thirteenth is never reached. In the next row 11 invalid entries leave one place, and one
        // of the three valid ones opens.
        QTest::newRow("12 invalid then a valid one") << 12 << 1 << 0;
        QTest::newRow("11 invalid then valid ones") << 11 << 3 << 1;
    }
    void batchTakesTheFirstTwelve()
    {
        QFETCH(int, invalidFirst);
        QFETCH(int, validAfter);
        QFETCH(int, opened);
        QList<TabEntry> entries;
        for (int i = 0; i < invalidFirst; ++i)
            entries.append({QStringLiteral("x"), QStringLiteral("ftp://x.test/%1").arg(i)});
        for (int i = 0; i < validAfter; ++i)
            entries.append({QStringLiteral("p%1").arg(i), QStringLiteral("https://x.test/%1").arg(i)});
        const auto open = batchToOpen(entries, [](const QUrl &) { return QString(); });
        QCOMPARE(open.size(), opened);
        // Calling first() on an empty list is not allowed, hence the guard. The label p0 shows
        // that the earliest valid entry was taken.
        if (opened > 0)
            QCOMPARE(open.first().label, QStringLiteral("p0"));
    }

    void imageLimits_data()
    {
        QTest::addColumn<QJsonValue>("data");
        // The refusal travels as an int, so the enum needs no metatype of its own for the table.
        QTest::addColumn<int>("refusal");
        // Reused with a prefix and with a line break further down, so those rows differ from the
        // accepted one only in their text form.
        const QByteArray jpeg = jpegBytes();
        QTest::newRow("JPEG") << QJsonValue(QString::fromLatin1(jpeg.toBase64())) << int(ImageRefusal::none);
        QTest::newRow("not a text") << QJsonValue(12) << int(ImageRefusal::notText);
        // 683,000 characters are 170,750 groups of four, which decode to 512,250 bytes: within the
        // text limit but over the byte limit.
        QTest::newRow("683,000 characters are decoded")
            << QJsonValue(QString(683000, QLatin1Char('A'))) << int(ImageRefusal::tooLarge);
        // One more character changes the reason, which shows that the length is tested before
        // decoding.
        QTest::newRow("683,001 characters are refused unread")
            << QJsonValue(QString(683001, QLatin1Char('A'))) << int(ImageRefusal::tooLong);
        // 512,000 and 512,001 bytes both encode to 682,668 characters, below the text limit, so
        // these two rows test the byte limit alone. The zero bytes lack a JPEG signature, which is
        // the next thing to be refused.
        QByteArray fiveTwelve(512000, '\0');
        QTest::newRow("512,000 bytes pass the size check")
            << QJsonValue(QString::fromLatin1(fiveTwelve.toBase64())) << int(ImageRefusal::notJPEG);
        QTest::newRow("512,001 bytes are too large")
            << QJsonValue(QString::fromLatin1(QByteArray(512001, '\0').toBase64())) << int(ImageRefusal::tooLarge);
        QTest::newRow("PNG") << QJsonValue(QString::fromLatin1(QByteArray("\x89PNG\r\n\x1a\n0000").toBase64()))
                             << int(ImageRefusal::notJPEG);
        QTest::newRow("data-URL prefix") << QJsonValue(QStringLiteral("data:image/jpeg;base64,")
                                                       + QString::fromLatin1(jpeg.toBase64()))
                                         << int(ImageRefusal::notBase64);
        // Four bytes encode to eight characters ending in two padding signs; without them the text
        // is refused, although the bytes begin like a JPEG.
        QString unpadded = QString::fromLatin1(QByteArray("\xFF\xD8\xFF\xE0").toBase64());
        unpadded.remove(QLatin1Char('='));
        QTest::newRow("unpadded") << QJsonValue(unpadded) << int(ImageRefusal::notBase64);
        QTest::newRow("line breaks") << QJsonValue(QString::fromLatin1(jpeg.toBase64()).insert(8, QStringLiteral("\n")))
                                     << int(ImageRefusal::notBase64);
        // A signature alone is not enough, the data must also decode. The text after \xE0 has to
        // start with a non-hex character such as g, or the compiler would read it as part of the
        // escape.
        QTest::newRow("JPEG signature, no image")
            << QJsonValue(QString::fromLatin1(QByteArray("\xFF\xD8\xFF\xE0garbage!").toBase64()))
            << int(ImageRefusal::notImage);
    }
    void imageLimits()
    {
        QFETCH(QJsonValue, data);
        QFETCH(int, refusal);
        const ImageCheck check = checkGeneratedImage(data);
        QCOMPARE(int(check.refusal), refusal);
        // Bytes are handed back only when nothing was refused, so a caller cannot receive both a
        // refusal and data.
        QCOMPARE(check.bytes.isEmpty(), refusal != int(ImageRefusal::none));
    }
};

// Supplies main(). The .moc include below is needed because the Q_OBJECT class is defined in a
// .cpp file, and it must come after the class.
QTEST_MAIN(TestBrowsingRules)
#include "tst_browsingrules.moc"
