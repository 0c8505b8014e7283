// The messaging room's rules as tables: addresses, masks, short errors, the QR link policy,
// the relay heartbeat (content and file), readiness texts, the route and settings replies,
// the hand-off links, and the QR image.

#include "messaging/messagingrules.h"
#include "messaging/qrcodeimage.h"
#include "support/testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace MessagingRules;

namespace {

// Wraps an HTTP answer as the success side of DesktopAPIResult. A status such as 401 or 503 is
// still a response here, so the evaluate functions must judge it themselves; a request that got no
// answer is built separately in transportFailure. The arguments are swapped on purpose of the
// call: DesktopAPIResponse takes the body first, then the status.
DesktopAPIResult reply(int status, const QByteArray &body)
{
    return DesktopAPIResponse{body, status};
}

// The fixed clock handed to every heartbeat check, in UTC so that ages come out the same on each
// machine. The literal stamps in heartbeatContent_data are written against it: 09:14:50Z is ten
// seconds old. Moving this value changes the meaning of those rows.
const QDateTime now = QDateTime(QDate(2026, 1, 5), QTime(9, 15, 0), Qt::UTC);

// Builds a heartbeat object field by field. A null QString leaves its field out, which is how the
// rows for missing fields are made. Only status gets quotes here; online and stamp go in as raw
// JSON, so a row can pass true, "\"true\"" or a bare number to test the type as well as the value.
QByteArray heartbeat(const QString &status, const QString &online, const QString &stamp)
{
    QByteArray out = "{";
    QStringList fields;
    if (!status.isNull())
        fields << QStringLiteral("\"status\":\"%1\"").arg(status);
    if (!online.isNull())
        fields << QStringLiteral("\"online\":%1").arg(online);
    if (!stamp.isNull())
        fields << QStringLiteral("\"lastHeartbeatAt\":%1").arg(stamp);
    out += fields.join(QLatin1Char(',')).toUtf8();
    out += "}";
    return out;
}

// Returns the stamp with its JSON quotes already on, ready for heartbeat(). With now at 09:15:00,
// stampAgo(30) gives "2026-01-05T09:14:30Z", whole seconds and a Z, and a negative argument gives
// a time in the future.
QString stampAgo(int seconds)
{
    return QLatin1Char('"') + now.addSecs(-seconds).toString(Qt::ISODate) + QLatin1Char('"');
}

} // namespace

// Qt Test runs each private slot as a test. A slot named like another plus _data fills a table
// first, and the plain slot then runs once per row. The pairing is by name, and each QFETCH
// variable must carry the name and type of its column, so rename them together; a mismatch shows
// up only when the test runs.
class TestMessagingRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messageAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("address");
        QTest::newRow("e-mail") << "ada@example.com" << true;
        // The group prefix is matched with its exact case and beats the at sign. The next row
        // differs only in its capital A, so it passes as an ordinary address with an at sign.
        QTest::newRow("access group") << "accessGroup:team@example.com" << false;
        QTest::newRow("access group other case") << "AccessGroup:team@example.com" << true;
        // A star marks a mask, not an address, and rules out text that would otherwise pass,
        // whether by its at sign or by its number of digits.
        QTest::newRow("star in e-mail") << "ad*@example.com" << false;
        QTest::newRow("star in number") << "+1 415 555 0101*" << false;
        // Without an at sign the digits decide, and separators do not count: 555-01-01 has seven
        // digits and passes, 555-010 has six and fails.
        QTest::newRow("7 digits with separators") << "555-01-01" << true;
        QTest::newRow("6 digits") << "555-010" << false;
        QTest::newRow("country code") << "+1 (415) 555-0101" << true;
        // Digits of other scripts count like ASCII ones. A superscript two is a number character
        // but no decimal digit, so the next row stays at six digits and fails.
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("٥٥٥٠١٠١") << true;
        QTest::newRow("superscript two is no digit") << QString::fromUtf8("555010²") << false;
        QTest::newRow("empty") << "" << false;
    }
    void messageAddress()
    {
        QFETCH(QString, text);
        QFETCH(bool, address);
        QCOMPARE(isMessageAddress(text), address);
    }

    void masking_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        // The group rule has to come before the number rule: the id ends in four digits and would
        // otherwise be masked as a phone number.
        QTest::newRow("group") << "imessage:g-1234"
                               << "iMessage group";
        // Up to two characters before the at sign stay readable, followed by three dots whatever
        // the real length. If either side of the at sign is empty, the text comes back unchanged,
        // as the two at-sign rows show.
        QTest::newRow("e-mail") << "ada@example.com" << QString::fromUtf8("ad•••@example.com");
        QTest::newRow("one-character local part") << "a@example.com" << QString::fromUtf8("a•••@example.com");
        QTest::newRow("at sign first") << "@example.com"
                                       << "@example.com";
        QTest::newRow("at sign last") << "ada@"
                                      << "ada@";
        // Characters are counted as a reader sees them. The joined emoji is one and x is the
        // second, so both stay; counting UTF-16 units would cut the emoji apart.
        QTest::newRow("emoji local part")
            << QString::fromUtf8("👩‍💻x@example.com") << QString::fromUtf8("👩‍💻x•••@example.com");
        // A number keeps its last four digits, with separators dropped before counting. Four
        // digits are the minimum: 1234 is shown in full behind the dots, and a12b3 with three
        // digits is left as it is.
        QTest::newRow("number") << "+1 (415) 555-0101" << QString::fromUtf8("••• ••• 0101");
        QTest::newRow("four digits") << "1234" << QString::fromUtf8("••• ••• 1234");
        QTest::newRow("three digits") << "a12b3"
                                      << "a12b3";
        QTest::newRow("Arabic-Indic") << QString::fromUtf8("٥٥٥٠١٠١") << QString::fromUtf8("••• ••• ٠١٠١");
    }
    void masking()
    {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        QCOMPARE(mask(text), masked);
    }

    void shortErrors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shortened");
        const QString a96(96, QLatin1Char('a'));
        const QString a97(97, QLatin1Char('a'));
        QTest::newRow("96 kept") << a96 << a96;
        // The limit and the cut differ: up to 96 characters stay whole, while longer text keeps 93
        // and gains an ellipsis. So 97 characters become 94, not 96.
        QTest::newRow("97 cut") << a97 << QString(93, QLatin1Char('a')) + QString::fromUtf8("…");
        // Trimming comes before counting. The raw text has 101 characters, but the 96 left after
        // trimming fit, so nothing is cut.
        QTest::newRow("trimmed first") << "  \n" + a96 + "\t " << a96;
        // A family emoji is one character: the cut never splits it.
        const QString family = QString::fromUtf8("👨‍👩‍👧");
        // The length is 92 + 1 + 4 = 97 characters, one too many, and the emoji is the 93rd and
        // last one kept. In UTF-16 units it takes eight, so a cut by units would land inside it.
        QTest::newRow("emoji at the cut") << QString(92, QLatin1Char('b')) + family + QString(4, QLatin1Char('c'))
                                          << QString(92, QLatin1Char('b')) + family + QString::fromUtf8("…");
        // 95 letters and one emoji make 96 characters and fit, although the string holds 103
        // UTF-16 units.
        QTest::newRow("96 with emoji kept")
            << QString(95, QLatin1Char('b')) + family << QString(95, QLatin1Char('b')) + family;
    }
    void shortErrors()
    {
        QFETCH(QString, text);
        QFETCH(QString, shortened);
        QCOMPARE(shortError(text), shortened);
    }

    void secureLinks_data()
    {
        QTest::addColumn<QString>("connect");
        QTest::addColumn<QString>("qr");
        QTest::addColumn<QString>("expected"); // empty: none
        // A null string stands for an absent candidate and also for no result. The blank row
        // passes spaces instead, which reach secureURL as a present but useless text.
        const QString none;
        QTest::newRow("https") << "https://app.kov.ai/m/AB12" << none << "https://app.kov.ai/m/AB12";
        QTest::newRow("trimmed") << "  https://app.kov.ai/m/AB12\n" << none << "https://app.kov.ai/m/AB12";
        QTest::newRow("http localhost any port") << "http://localhost:8801/c/X" << none << "http://localhost:8801/c/X";
        QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:9/c" << none << "http://127.0.0.1:9/c";
        QTest::newRow("http ::1") << "http://[::1]:4000/c" << none << "http://[::1]:4000/c";
        // Scheme and host come back in lower case, as QUrl normalises them. Path and query keep
        // their case, which the "case kept" row checks, since route codes may depend on it.
        QTest::newRow("http LOCALHOST") << "HTTP://LocalHost/c" << none << "http://localhost/c";
        QTest::newRow("http other host") << "http://app.kov.ai/c" << none << none;
        QTest::newRow("http 127.0.0.2") << "http://127.0.0.2/c" << none << none;
        QTest::newRow("user info") << "https://ada@app.kov.ai/c" << none << none;
        QTest::newRow("password") << "https://ada:pw@app.kov.ai/c" << none << none;
        // An at sign with nothing before it already counts as user info, so testing only for a
        // non-empty user name would not be enough to pass this row.
        QTest::newRow("empty user") << "https://@app.kov.ai/c" << none << none;
        // A refused first candidate does not end the search; the second is judged by the same
        // rules. When both would do, the connect link wins.
        QTest::newRow("second candidate") << "https://ada:pw@app.kov.ai/c"
                                          << "https://app.kov.ai/q/2"
                                          << "https://app.kov.ai/q/2";
        QTest::newRow("first wins") << "https://app.kov.ai/1"
                                    << "https://app.kov.ai/2"
                                    << "https://app.kov.ai/1";
        QTest::newRow("case kept") << "https://app.kov.ai/Route/AbC?Code=XyZ" << none
                                   << "https://app.kov.ai/Route/AbC?Code=XyZ";
        QTest::newRow("blank") << "   " << none << none;
        QTest::newRow("no host") << "https:///path" << none << none;
        QTest::newRow("other scheme") << "sms:+14155550101" << none << none;
        QTest::newRow("not a link") << "https://exa mple.com" << none << none;
    }
    void secureLinks()
    {
        QFETCH(QString, connect);
        QFETCH(QString, qr);
        QFETCH(QString, expected);
        // The columns hold plain strings, so null is turned into std::nullopt here. An empty but
        // non-null string would be passed on as a candidate.
        const auto link = secureURL(connect.isNull() ? std::nullopt : std::optional<QString>(connect),
                                    qr.isNull() ? std::nullopt : std::optional<QString>(qr));
        // A missing link is compared as an empty string, so a row expecting none needs no branch
        // of its own.
        QCOMPARE(link ? link->toString(QUrl::FullyEncoded) : QString(), expected);
    }

    void setupStatusLink_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        // Only scheme, host and port of the base survive. Its path, query and fragment are
        // replaced, so /chat?x=1#top leaves no trace in the result.
        QTest::newRow("service") << "https://app.kov.ai/chat?x=1#top"
                                 << "https://app.kov.ai/agent.html?source=mac_app&surface=messaging";
        QTest::newRow("stand-in") << "http://127.0.0.1:8801"
                                  << "http://127.0.0.1:8801/agent.html?source=mac_app&surface=messaging";
        // The base has to meet the same host and user info rules as the QR links. An empty
        // expectation means that no link is made.
        QTest::newRow("plain http") << "http://app.kov.ai/"
                                    << "";
        QTest::newRow("user info") << "https://ada@app.kov.ai/"
                                   << "";
    }
    void setupStatusLink()
    {
        QFETCH(QString, base);
        QFETCH(QString, expected);
        const auto link = secureSetupStatusURL(QUrl(base));
        QCOMPARE(link ? link->toString(QUrl::FullyEncoded) : QString(), expected);
    }

    void heartbeatContent_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("verdict");
        const int running = int(ChannelState::running), stopped = int(ChannelState::stopped),
                  unavailable = int(ChannelState::unavailable);
        QTest::newRow("watching, 30 s") << heartbeat("watching", "true", stampAgo(30)) << running;
        QTest::newRow("WATCHING mixed case") << heartbeat("WaTcHiNg", "true", stampAgo(30)) << running;
        // The age limit is inclusive: 60 seconds still counts as running, 61 does not.
        QTest::newRow("60 s") << heartbeat("watching", "true", stampAgo(60)) << running;
        QTest::newRow("61 s") << heartbeat("watching", "true", stampAgo(61)) << stopped;
        // A stamp an hour ahead has a negative age and passes the limit, so a relay whose clock
        // runs fast is not reported as stopped.
        QTest::newRow("future stamp") << heartbeat("watching", "true", stampAgo(-3600)) << running;
        QTest::newRow("offline") << heartbeat("watching", "false", stampAgo(5)) << stopped;
        // The online field must be there and be the JSON value true. Neither a status of "online"
        // nor the text "true" can replace it.
        QTest::newRow("online missing, status online") << heartbeat("online", QString(), stampAgo(5)) << stopped;
        QTest::newRow("online missing, watching") << heartbeat("watching", QString(), stampAgo(5)) << stopped;
        QTest::newRow("online as text") << heartbeat("watching", "\"true\"", stampAgo(5)) << stopped;
        QTest::newRow("not watching") << heartbeat("retrying", "true", stampAgo(5)) << stopped;
        // This stamp and the two after it name a time ten seconds ago, so they fail on their form
        // and not on their age. A stamp needs seconds, no fraction, and a zone.
        QTest::newRow("fraction") << heartbeat("watching", "true", "\"2026-01-05T09:14:50.250Z\"") << stopped;
        QTest::newRow("no seconds") << heartbeat("watching", "true", "\"2026-01-05T09:14Z\"") << stopped;
        QTest::newRow("no zone") << heartbeat("watching", "true", "\"2026-01-05T09:14:50\"") << stopped;
        // 10:14:50 at +01:00 is 09:14:50 UTC, ten seconds old. Comparing the clock digits without
        // the offset would place it nearly an hour ahead.
        QTest::newRow("offset zone") << heartbeat("watching", "true", "\"2026-01-05T10:14:50+01:00\"") << running;
        // The number is the same instant, 09:14:50 UTC, in Unix seconds. It is refused for its
        // type, since a stamp has to be text.
        QTest::newRow("non-text stamp") << heartbeat("watching", "true", "1767604490") << stopped;
        // A lastHeartbeatAt that is not text does not settle the matter: updatedAt is tried next,
        // and its ten seconds make the relay running.
        QTest::newRow("updatedAt used")
            << QByteArray("{\"status\":\"watching\",\"online\":true,\"lastHeartbeatAt\":5,\"updatedAt\":")
                + stampAgo(10).toUtf8() + "}"
            << running;
        QTest::newRow("no stamp") << heartbeat("watching", "true", QString()) << stopped;
        // From here on the content is not a JSON object at all, which gives unavailable. An object
        // that was read but fails a check gives stopped, and recoveryMessage has a different text
        // for each.
        QTest::newRow("array") << QByteArray("[{\"status\":\"watching\"}]") << unavailable;
        QTest::newRow("not JSON") << QByteArray("watching") << unavailable;
        QTest::newRow("empty") << QByteArray() << unavailable;
    }
    void heartbeatContent()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, verdict);
        QCOMPARE(int(heartbeatVerdict(content, now)), verdict);
    }

    void heartbeatFile()
    {
        QTemporaryDir folder;
        const QString fresh = folder.filePath(QStringLiteral("fresh.json"));
        QFile file(fresh);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(heartbeat("watching", "true", stampAgo(1)));
        // Closing flushes the buffered bytes. The function under test opens the path itself and
        // could otherwise see an empty file.
        file.close();
        QCOMPARE(readRelayHeartbeat(fresh, now), ChannelState::running);
        // Unset: nothing is read, whatever lies at the usual place.
        QCOMPARE(readRelayHeartbeat(std::nullopt, now), ChannelState::unavailable);
        // A missing file, an empty path and a folder all end as unavailable, the same verdict as
        // an unset path, and none of them raises an error.
        QCOMPARE(readRelayHeartbeat(folder.filePath(QStringLiteral("missing.json")), now), ChannelState::unavailable);
        QCOMPARE(readRelayHeartbeat(QString(), now), ChannelState::unavailable);
        QCOMPARE(readRelayHeartbeat(folder.path(), now), ChannelState::unavailable);

        // A FIFO with no writer would block a plain open: it is no heartbeat.
        const QString fifo = folder.filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QCOMPARE(readRelayHeartbeat(fifo, now), ChannelState::unavailable);

        // Past 64 KiB: not read at all, even when the JSON would be fresh.
        const QString big = folder.filePath(QStringLiteral("big.json"));
        QFile large(big);
        QVERIFY(large.open(QIODevice::WriteOnly));
        QByteArray padded = heartbeat("watching", "true", stampAgo(1));
        // Position 1 is just after the opening brace, so the padding becomes a first member and
        // the JSON stays valid. The x characters alone fill the limit, so the whole file is
        // certain to exceed it.
        padded.insert(1, "\"pad\":\"" + QByteArray(heartbeatFileLimit, 'x') + "\",");
        large.write(padded);
        large.close();
        QCOMPARE(readRelayHeartbeat(big, now), ChannelState::unavailable);
        // Exactly at the limit it is read.
        QByteArray atLimit = heartbeat("watching", "true", stampAgo(1));
        const QByteArray pad = "\"pad\":\"\",";
        // Fills the file to the exact byte. The heartbeat takes 76 bytes and the empty pad member
        // 9, so with a limit of 65536 there are 65451 x characters, and 65451 + 9 + 76 = 65536.
        // The size check below catches a slip in this sum before the verdict is tested.
        atLimit.insert(1, "\"pad\":\"" + QByteArray(heartbeatFileLimit - atLimit.size() - pad.size(), 'x') + "\",");
        QCOMPARE(atLimit.size(), heartbeatFileLimit);
        QVERIFY(large.open(QIODevice::WriteOnly | QIODevice::Truncate));
        large.write(atLimit);
        large.close();
        QCOMPARE(readRelayHeartbeat(big, now), ChannelState::running);

        // A leading tilde is the home folder.
        QCOMPARE(readHeartbeatFile(QStringLiteral("~/") + QStringLiteral("no-such-kov-heartbeat.json")), std::nullopt);
    }

    void readiness_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("route");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("recovery");
        const QString checking = QStringLiteral("Checking your private route and the iMessage relay.");
        const int run = int(ChannelState::running), stop = int(ChannelState::stopped),
                  gone = int(ChannelState::unavailable), check = int(ChannelState::checking);
        const int loading = int(RouteStateKind::loading), ready = int(RouteStateKind::ready),
                  rotating = int(RouteStateKind::rotating), error = int(RouteStateKind::error);
        // This row and "running, route error" have the same channel and the same route kind; only
        // the error text differs. The words "sign in", in any case, are what turn a route error
        // into SignInRequired, so rewording such a message can change the signal.
        QTest::newRow("sign in") << run << error << "Sign in from the Agent workspace first"
                                 << int(DesktopSurfaceSignal::SignInRequired)
                                 << "Sign in from the Agent workspace first";
        // The sign-in check comes before the channel check: with the relay stopped as well, the
        // user is still told to sign in first.
        QTest::newRow("SIGN IN any case") << stop << error << "Please SIGN IN again"
                                          << int(DesktopSurfaceSignal::SignInRequired) << "Please SIGN IN again";
        QTest::newRow("loading") << run << loading << "" << int(DesktopSurfaceSignal::Connecting) << checking;
        // Work in progress outranks a stopped relay, so the surface shows Connecting until the
        // route has settled and does not ask for a restart too early.
        QTest::newRow("rotating") << stop << rotating << "" << int(DesktopSurfaceSignal::Connecting) << checking;
        QTest::newRow("channel checking") << check << ready << "" << int(DesktopSurfaceSignal::Connecting) << checking;
        QTest::newRow("stopped") << stop << ready << "" << int(DesktopSurfaceSignal::SetupRequired)
                                 << "The iMessage relay is offline or stale. Restart it, then retry.";
        QTest::newRow("unavailable") << gone << ready << "" << int(DesktopSurfaceSignal::SetupRequired)
                                     << "Start and configure the Kov AI iMessage relay before composing.";
        // When relay and route both fail, the relay's advice is shown. The route's own error
        // appears only once the channel is running, as in the next row.
        QTest::newRow("unavailable, route error")
            << gone << error << "Could not load this account's route" << int(DesktopSurfaceSignal::SetupRequired)
            << "Start and configure the Kov AI iMessage relay before composing.";
        QTest::newRow("running, route error")
            << run << error << "Configure the shared iMessage relay address" << int(DesktopSurfaceSignal::SetupRequired)
            << "Configure the shared iMessage relay address";
        // recoveryMessage returns a text even when all is well. Its result is no sign of trouble
        // by itself; the signal has to be asked for that.
        QTest::newRow("live") << run << ready << "" << int(DesktopSurfaceSignal::Live)
                              << "Finish setting up the private route before composing.";
    }
    void readiness()
    {
        QFETCH(int, channel);
        QFETCH(int, route);
        QFETCH(QString, error);
        QFETCH(int, signal);
        QFETCH(QString, recovery);
        const RouteState state{RouteStateKind(route), error};
        QCOMPARE(int(surfaceSignal(ChannelState(channel), state)), signal);
        QCOMPARE(recoveryMessage(ChannelState(channel), state), recovery);
    }

    void routeReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error"); // empty: accepted
        const QByteArray route
            = "{\"code\":\"K1\",\"recipient\":\"+14155550101\",\"connectUrl\":\"https://app.kov.ai/c/K1\"}";
        QTest::newRow("accepted") << 200 << R"({"ok":true,"route":)" + route + "}"
                                  << "";
        // A route reply may carry a success status other than 200. The channel, conversation and
        // PIN replies below refuse 201 even with a good body, so the status checks are not
        // interchangeable.
        QTest::newRow("204 accepted") << 204 << R"({"ok":true,"route":)" + route + "}"
                                      << "";
        // The fallback contains "Sign in", the words that readiness looks for. With another
        // wording, a 401 without a service error would show as SetupRequired.
        QTest::newRow("401 fallback") << 401 << QByteArray(R"({"ok":false})")
                                      << "Sign in from the Agent workspace first";
        QTest::newRow("503 fallback") << 503 << QByteArray(R"({"ok":false})")
                                      << "Configure the shared iMessage relay address";
        QTest::newRow("500 fallback") << 500 << QByteArray(R"({"ok":false})") << "Could not load this account's route";
        // A text from the service goes before the fallback for the status; the fallbacks for 401,
        // 503 and the rest serve only when the body has none.
        QTest::newRow("service error first")
            << 401 << QByteArray(R"({"ok":false,"error":"Session expired"})") << "Session expired";
        QTest::newRow("ok false on 200") << 200 << QByteArray(R"({"ok":false})")
                                         << "Could not load this account's route";
        QTest::newRow("no route") << 200 << QByteArray(R"({"ok":true})") << "Could not load this account's route";
        // A reply that parses well is still refused if neither link passes the rules of secureURL,
        // here because of plain http to another host.
        QTest::newRow("insecure link")
            << 200 << QByteArray("{\"ok\":true,\"route\":{\"code\":\"K1\",\"connectUrl\":\"http://app.kov.ai/c\"}}")
            << "The route did not include a secure QR handoff";
        QTest::newRow("second candidate")
            << 200
            << QByteArray("{\"ok\":true,\"route\":{\"code\":\"K1\",\"connectUrl\":\"https://u:p@a.kov.ai/"
                          "\",\"qrPayload\":\"https://a.kov.ai/q\"}}")
            << "";
        // The code is required. Its absence makes the whole body unreadable, which gives the same
        // message as a body that is not JSON.
        QTest::newRow("missing code") << 200
                                      << QByteArray("{\"ok\":true,\"route\":{\"connectUrl\":\"https://a.kov.ai/\"}}")
                                      << "Kov AI received an invalid response from the messaging service.";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>")
                                  << "Kov AI received an invalid response from the messaging service.";
        // Service errors pass through the shortening rule: 120 characters become 93 and an
        // ellipsis.
        QTest::newRow("long error") << 400 << QByteArray(R"({"ok":false,"error":")") + QByteArray(120, 'e') + "\"}"
                                    << QString(93, QLatin1Char('e')) + QString::fromUtf8("…");
    }
    void routeReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        const RouteReply outcome = evaluateRouteReply(reply(status, body));
        QCOMPARE(outcome.error, error);
        // Exactly one side is set: an error text or a route. A caller may rely on an empty error
        // meaning that the route is there.
        QCOMPARE(outcome.route.has_value(), error.isEmpty());
    }

    void routeFields()
    {
        const auto envelope = MessagingRouteEnvelope::fromJson(
            R"({"ok":true,"route":{"code":"  K1 ","destination":"  +1 (415) 555-0101 ","agentName":" Scout ",
                "agent":{"id":"a"},"transport":"iMessage","extra":1}})");
        QVERIFY(envelope);
        const MessagingRoute &route = *envelope->route;
        // With no recipient in the reply, destination takes its place, and surrounding spaces are
        // removed. In the same way transport stands in for a missing channel below.
        QCOMPARE(route.resolvedRecipient(), QStringLiteral("+1 (415) 555-0101"));
        QCOMPARE(route.resolvedAgentName(), QStringLiteral("Scout"));
        QCOMPARE(route.resolvedChannel(), QStringLiteral("iMessage"));
        // A known field of the wrong type fails the whole envelope, while unknown ones such as
        // "extra" above are passed over.
        QVERIFY(!MessagingRouteEnvelope::fromJson(R"({"ok":"yes"})"));
        QVERIFY(!MessagingRouteEnvelope::fromJson(R"({"ok":true,"route":{"code":1}})"));
    }

    void transportFailure()
    {
        // With no HTTP answer there is neither status nor body to judge, so the text of the
        // network error itself becomes the route error.
        const RouteReply outcome = evaluateRouteReply(DesktopAPIRequestError::transport(
            QNetworkReply::ConnectionRefusedError, QStringLiteral("Connection refused")));
        QCOMPARE(outcome.error, QStringLiteral("Connection refused"));
        QVERIFY(!outcome.route);
    }

    void handOffLinks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("link");
        QTest::newRow("sms") << "sms"
                             << "Front desk"
                             << "Hi there"
                             << "sms:Front%20desk?body=Hi%20there";
        // An empty message drops the body parameter altogether. Three spaces are a message and are
        // kept and encoded, so the text is not trimmed before this decision.
        QTest::newRow("empty message") << "sms"
                                       << "Front desk"
                                       << ""
                                       << "sms:Front%20desk";
        QTest::newRow("spaces only") << "imessage"
                                     << "ada@example.com"
                                     << "   "
                                     << "imessage:ada@example.com?body=%20%20%20";
        // The message is encoded as one value: a raw & or # would end it early, and a raw + may be
        // read as a space. In the recipient, + and the brackets stay as typed and only the spaces
        // are encoded.
        QTest::newRow("delimiters survive") << "sms"
                                            << "+1 (415) 555-0101"
                                            << "Tom & Jerry = 1+1 #2"
                                            << "sms:+1%20(415)%20555-0101?body=Tom%20%26%20Jerry%20%3D%201%2B1%20%232";
        QTest::newRow("query text") << "sms"
                                    << "x"
                                    << "phone=&text="
                                    << "sms:x?body=phone%3D%26text%3D";
        QTest::newRow("question and semicolon kept") << "sms"
                                                     << "x"
                                                     << "ok?;/"
                                                     << "sms:x?body=ok?;/";
        // Other characters are encoded as their UTF-8 bytes, so ë becomes %C3%AB.
        QTest::newRow("non-ASCII") << "sms" << QString::fromUtf8("Zoë") << QString::fromUtf8("café")
                                   << "sms:Zo%C3%AB?body=caf%C3%A9";
        QTest::newRow("whatsapp") << "whatsapp"
                                  << "+1 (415) 555-0101"
                                  << "Hi there"
                                  << "whatsapp://send?phone=14155550101&text=Hi%20there";
        // Unlike the sms form, both parameters stay in place when empty, and a recipient without
        // digits gives an empty phone instead of no link.
        QTest::newRow("whatsapp no digits") << "whatsapp"
                                            << "Front desk"
                                            << ""
                                            << "whatsapp://send?phone=&text=";
        QTest::newRow("whatsapp delimiters") << "whatsapp"
                                             << "415"
                                             << "phone=&text=#"
                                             << "whatsapp://send?phone=415&text=phone%3D%26text%3D%23";
        QTest::newRow("web") << "web"
                             << "+1 (415) 555-0101"
                             << "Hi there"
                             << "https://chat.test/14155550101?text=Hi%20there";
        QTest::newRow("web empty") << "web"
                                   << ""
                                   << ""
                                   << "https://chat.test/?text=";
    }
    void handOffLinks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, recipient);
        QFETCH(QString, message);
        QFETCH(QString, link);
        std::optional<QUrl> made;
        // The kinds "whatsapp" and "web" are labels of this table only. Anything else goes to
        // messagesLink as the scheme of the link, as with "sms" and "imessage".
        if (kind == QLatin1String("whatsapp"))
            made = whatsAppAppLink(recipient, message);
        else if (kind == QLatin1String("web"))
            made = whatsAppWebLink(QStringLiteral("chat.test"), recipient, message);
        else
            made = messagesLink(kind, recipient, message);
        QVERIFY(made);
        // The fully encoded form is compared because the default one may decode some escapes and
        // so hide an encoding mistake.
        QCOMPARE(made->toString(QUrl::FullyEncoded), link);
    }

    void routeAndChannelLinks()
    {
        QCOMPARE(routeMessagesLink(QStringLiteral("+1 (415) 555-0101"))->toString(QUrl::FullyEncoded),
                 QStringLiteral("sms:+1%20(415)%20555-0101"));
        QCOMPARE(rawLink(QStringLiteral("tel:"), QStringLiteral("+14155550123"))->toString(QUrl::FullyEncoded),
                 QStringLiteral("tel:+14155550123"));
        // As the service sent it: a recipient that makes no link makes the button do nothing.
        QVERIFY(!rawLink(QStringLiteral("sms:"), QStringLiteral("+1 415%zz")));
        // Digits stay in their own script and are not turned into ASCII; the plus, the space, the
        // brackets and the superscript two are dropped.
        QCOMPARE(digitsOf(QString::fromUtf8("+٥٥ (1)²")), QString::fromUtf8("٥٥1"));
    }

    void channelReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("bindings");
        QTest::addColumn<int>("signal");
        const QByteArray binding = R"({"channel":"sms","sender":"+1","recipient":"+2","pinConfigured":false})";
        const int ready = int(DesktopSurfaceSignal::Ready), setup = int(DesktopSurfaceSignal::SetupRequired);
        // Both enabled and bindings may be missing. The reply is accepted and counts as not
        // enabled with no bindings.
        QTest::newRow("only ok") << 200 << QByteArray(R"({"ok":true})") << true << 0 << setup;
        QTest::newRow("enabled, empty") << 200 << QByteArray(R"({"ok":true,"enabled":true,"bindings":[]})") << true << 0
                                        << setup;
        QTest::newRow("not enabled") << 200 << R"({"ok":true,"bindings":[)" + binding + "]}" << true << 1 << setup;
        // Ready needs two things at once: enabled set to true and at least one binding. The two
        // rows above each lack one of them and stay at SetupRequired.
        QTest::newRow("ready") << 200 << R"({"ok":true,"enabled":true,"bindings":[)" + binding + "," + binding + "]}"
                               << true << 2 << ready;
        // For a refused reply the last two columns are mere fillers; channelReplies reads them
        // only if there is an envelope.
        QTest::newRow("201") << 201 << R"({"ok":true,"enabled":true,"bindings":[)" + binding + "]}" << false << 0 << 0;
        QTest::newRow("ok false") << 200 << QByteArray(R"({"ok":false})") << false << 0 << 0;
        // One binding without pinConfigured refuses the entire reply; the faulty entry is not just
        // skipped.
        QTest::newRow("binding without pin")
            << 200 << QByteArray(R"({"ok":true,"bindings":[{"channel":"sms","sender":"+1","recipient":"+2"}]})")
            << false << 0 << 0;
        QTest::newRow("enabled as text") << 200 << QByteArray(R"({"ok":true,"enabled":"yes"})") << false << 0 << 0;
    }
    void channelReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, accepted);
        QFETCH(int, bindings);
        QFETCH(int, signal);
        const auto envelope = evaluateChannelsReply(reply(status, body));
        QCOMPARE(envelope.has_value(), accepted);
        if (envelope) {
            QCOMPARE(int(envelope->bindings.size()), bindings);
            QCOMPARE(int(channelsSignal(*envelope)), signal);
        }
    }

    void conversationValues()
    {
        const ConversationValues values{false, true, false};
        // The comparison is byte for byte, so spacing and key order count. Building the body from
        // a QJsonObject would sort saveImessage before saveSms and fail here.
        QCOMPARE(values.toJson(), QByteArray(R"({"saveCalls":false,"saveSms":true,"saveImessage":false})"));
        QCOMPARE(callPinBody(), QByteArray(R"({"generate":true})"));
        QCOMPARE(callPinBody().size(), 17);
        // Rotating sends an empty JSON object, which is two bytes and not an empty body.
        QCOMPARE(rotateBody(), QByteArray("{}"));
    }

    void conversationReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("text");
        const QString failure = QStringLiteral(
            "Could not save or load your preferences. Check your connection and sign-in, then try again.");
        const QByteArray good = R"({"ok":true,"preferences":{"saveCalls":true,"saveSms":false,"saveImessage":true}})";
        // This row and the next share one body; the save flag alone chooses the wording of the
        // success text.
        QTest::newRow("load") << 200 << good << false << "Synced with your Kov AI account.";
        QTest::newRow("save") << 200 << good << true << "Saved across your devices.";
        QTest::newRow("201") << 201 << good << false << failure;
        QTest::newRow("no preferences") << 200 << QByteArray(R"({"ok":true})") << false << failure;
        QTest::newRow("missing saveImessage")
            << 200 << QByteArray(R"({"ok":true,"preferences":{"saveCalls":true,"saveSms":false}})") << false << failure;
        // Here the service's own error is not shown. Each failure gives the one fixed text, unlike
        // the route and PIN replies.
        QTest::newRow("ok false with error") << 200 << QByteArray(R"({"ok":false,"error":"Nope"})") << true << failure;
    }
    void conversationReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, save);
        QFETCH(QString, text);
        const ConversationReply outcome = evaluateConversationReply(reply(status, body), save);
        QCOMPARE(outcome.status, text);
        // Failure is recognised by the first word of the expected text. A new success text
        // beginning with "Could" would turn this check round.
        QCOMPARE(outcome.preferences.has_value(), !text.startsWith(QLatin1String("Could")));
    }

    void pinReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("pin"); // null: none
        QTest::addColumn<QString>("text");
        const QString keep = QStringLiteral("Keep this PIN private. It is only displayed here after creation.");
        QTest::newRow("created") << 200 << QByteArray(R"({"ok":true,"pin":"482913"})") << "482913" << keep;
        // An empty PIN still counts as a PIN. The row passes "", which is not null, while
        // QString() in the later rows means that no PIN may come back.
        QTest::newRow("empty pin") << 200 << QByteArray(R"({"ok":true,"pin":""})") << "" << keep;
        QTest::newRow("error text") << 429 << QByteArray(R"({"ok":false,"error":"Too many PINs today."})") << QString()
                                    << "Too many PINs today.";
        // An error text that is present but empty is shown as it is; the fallback in the next row
        // needs the field to be absent.
        QTest::newRow("empty error text") << 400 << QByteArray(R"({"ok":false,"error":""})") << QString() << "";
        QTest::newRow("no error text") << 500 << QByteArray(R"({"ok":false})") << QString()
                                       << "Could not create a PIN. Try again.";
        QTest::newRow("201 with pin") << 201 << QByteArray(R"({"ok":true,"pin":"1"})") << QString()
                                      << "Could not create a PIN. Try again.";
        // The two fallbacks tell failures apart: a body that cannot be read, or a PIN of the wrong
        // type, points to the connection, while a readable refusal only says to try again.
        QTest::newRow("not JSON") << 200 << QByteArray("oops") << QString()
                                  << "Could not create a PIN. Check your connection and try again.";
        QTest::newRow("pin not text") << 200 << QByteArray(R"({"ok":true,"pin":123456})") << QString()
                                      << "Could not create a PIN. Check your connection and try again.";
    }
    void pinReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, pin);
        QFETCH(QString, text);
        const PinReply outcome = evaluatePinReply(reply(status, body));
        QCOMPARE(outcome.status, text);
        QCOMPARE(outcome.pin.has_value(), !pin.isNull());
        if (outcome.pin)
            QCOMPARE(*outcome.pin, pin);
    }

    void qrImage()
    {
        const QString link = QStringLiteral("https://app.kov.ai/messaging/connect/KOV-7Q2M9X?source=qr#top");
        const QImage image = QrCodeImage::make(link);
        QVERIFY(!image.isNull());
        QCOMPARE(image.width(), image.height());
        // (modules + 8) x 12, with modules = 17 + 4 x version.
        QCOMPARE(image.width() % QrCodeImage::modulePixels, 0);
        // Takes the quiet zone off both sides to get back the module count. For example, a 540
        // pixel image has 540 / 12 = 45 modules, less 8 leaves 37, which is version 5.
        const int modules = image.width() / QrCodeImage::modulePixels - 2 * QrCodeImage::quietModules;
        QCOMPARE((modules - 17) % 4, 0);
        // Version 1, the smallest QR code, has 17 + 4 = 21 modules on a side.
        QVERIFY(modules >= 21);
        // The quiet zone is white all round; the finder pattern's corner is dark.
        const int quiet = QrCodeImage::quietModules * QrCodeImage::modulePixels;
        for (int i = 0; i < image.width(); ++i) {
            // Tests the outermost and innermost line of each border, with the quiet zone 48 pixels
            // wide. Swapping i and edge covers the columns with the same loop.
            for (int edge : {0, quiet - 1, image.width() - quiet, image.width() - 1}) {
                QCOMPARE(qGray(image.pixel(i, edge)), 255);
                QCOMPARE(qGray(image.pixel(edge, i)), 255);
            }
        }
        QCOMPARE(qGray(image.pixel(quiet, quiet)), 0);
        // The last pixel of the same 12 pixel module, so together with the line above it shows
        // that the module is filled up to its far corner.
        QCOMPARE(qGray(image.pixel(quiet + 11, quiet + 11)), 0);
        // Modules are sharp: only black and white.
        for (int y = 0; y < image.height(); y += 5) {
            // A step of 5 shares no factor with the 12 pixels of a module, so the samples fall on
            // every offset within a module, edges included, where smoothing would leave greys.
            for (int x = 0; x < image.width(); x += 5) {
                const int gray = qGray(image.pixel(x, y));
                QVERIFY(gray == 0 || gray == 255);
            }
        }
        QVERIFY(QrCodeImage::make(link + QStringLiteral("x")) != image);
        QVERIFY(QrCodeImage::make(QString()).isNull());
        // A QR code holds at most 2953 bytes in byte mode, so 3000 lower-case letters fit no
        // version and the result is a null image.
        QVERIFY(QrCodeImage::make(QString(3000, QLatin1Char('x'))).isNull());

        // The provider's id keeps "/", "?" and "#".
        const QString id = QrCodeImage::idFor(link);
        // The id becomes the path of an image address, where these three characters would split it
        // or cut it short. The link has all of them, so it must be encoded and come back
        // unchanged.
        QVERIFY(!id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('?')) && !id.contains(QLatin1Char('#')));
        QCOMPARE(QrCodeImage::payloadOf(id), link);
        QVERIFY(!QrCodeImage::payloadOf(QStringLiteral("not base64!")));
        QrImageProvider provider;
        QSize size;
        // The empty requested size asks for no scaling, so the provider must return the same
        // pixels as make() and report their size through the pointer.
        QCOMPARE(provider.requestImage(id, &size, {}), image);
        QCOMPARE(size, image.size());
        QCOMPARE(QrCodes::addressFor(link), QStringLiteral("image://qr/") + id);
        // A text too long for a code gives no address at all, so the view is not sent to an image
        // that cannot be made.
        QCOMPARE(QrCodes::addressFor(QString(3000, QLatin1Char('x'))), QString());
    }
};

// The .moc include below brings in the meta-object code that Q_OBJECT needs for a class declared
// in a source file. It has to follow the class, and without it the program does not link.
KOV_TEST_MAIN(TestMessagingRules)
#include "tst_messagingrules.moc"
