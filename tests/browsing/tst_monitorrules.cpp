// The live monitor's pure rules: decoding, the run choice, path segments, applying live
// content and the card's derivations.

#include "browsing/monitorpanelmodel.h"
#include "browsing/monitorrecords.h"
#include "foundation/urlpath.h"
#include "support/modelsignallog.h"
#include "support/testmain.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Encodes a real 4 by 3 image in memory, so rows that expect a frame hand the rule bytes an image
// reader accepts. The text is bare base64; a row that wants the data prefix adds it itself.
QByteArray pngBase64()
{
    // A new QImage holds uninitialised pixels, so the fill is what makes the encoded bytes the
    // same on each run.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    // The buffer writes straight into the byte array, which therefore has to be declared first and
    // outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toBase64();
}

// QJsonObject keeps its keys sorted, so the order in which a row lists them doesn't reach the
// body. The rows about one address beating another therefore test a fixed priority and not the
// position in the text.
QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Wraps a bare JSON array in a successful envelope and decodes it with the same decoder the
// service's replies go through, so the run-choice rows need to spell out nothing but the runs.
std::vector<DaytonaRunSummary> runs(const QByteArray &list)
{
    const auto envelope = PlatformRunsEnvelope::decode("{\"ok\":true,\"result\":" + list + "}");
    // A list that doesn't decode is a mistake in the row itself. Aborting the program keeps it
    // from looking like an empty list, which some rows would accept as the right answer.
    if (!envelope)
        qFatal("bad fixture: %s", qPrintable(envelope.error()));
    return envelope->result.value_or(std::vector<DaytonaRunSummary>{});
}

// Shares scheme, host and port with runnerPage but not the path. The rows that accept runnerPage
// thus show that the base's own page name isn't a prefix the address must carry.
const QUrl runnerBase(QStringLiteral("http://127.0.0.1:8787/agent.html"));
const QString runnerPage
    = QStringLiteral("http://127.0.0.1:8787/v1/sessions/123e4567-e89b-12d3-a456-426614174000/control");
// Handed to the rule as an argument, so the rows choose which domain counts as the provider's and
// depend on no built-in one.
const QString liveViewDomain = QStringLiteral("viewer.test");
// Sits on a subdomain of liveViewDomain and carries a query. The rows that accept it compare the
// whole address, so both must come through unchanged.
const QString browserbasePage = QStringLiteral("https://www.viewer.test/devtools/inspector.html?wss=x");

} // namespace

// Runs each rule on plain values, with no service behind it. Most tests come in pairs: Qt Test
// calls the function ending in _data first to fill a table, then calls its partner once per row,
// where QFETCH reads the columns by name and type. A new column therefore needs a value in each
// row and a matching QFETCH. The tests share no state beyond the constants above; the last one
// builds a store and a panel of its own, because it checks signals and not return values.
class TestMonitorRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The count matters for rows that decode; the others carry 0 as a filler that the test doesn't
    // compare.
    void runListDecoding_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<int>("count");
        // A missing result is legal and reads as no runs, whereas a missing ok, two rows down,
        // refuses the whole body.
        QTest::newRow("ok without result") << QByteArray(R"({"ok":true})") << true << 0;
        // Unknown keys are ignored both beside the result and inside a run, so the service can add
        // fields without breaking the list.
        QTest::newRow("one run, unknown keys")
            << QByteArray(R"({"ok":true,"x":1,"result":[{"id":"a","y":2}]})") << true << 1;
        QTest::newRow("missing ok") << QByteArray(R"({"result":[]})") << false << 0;
        // The text "true" isn't converted to a boolean; a wrong type counts as a failed decode.
        QTest::newRow("ok as text") << QByteArray(R"({"ok":"true"})") << false << 0;
        // One run without an id fails the entire list; it isn't skipped to save its neighbours.
        QTest::newRow("run without id") << QByteArray(R"({"ok":true,"result":[{"status":"x"}]})") << false << 0;
        // The same strictness reaches nested optional fields: a live session may lack a provider,
        // but a provider of the wrong type refuses the body.
        QTest::newRow("provider as number")
            << QByteArray(R"({"ok":true,"result":[{"id":"a","liveSession":{"provider":3}}]})") << false << 0;
        QTest::newRow("not JSON") << QByteArray("<html>") << false << 0;
    }
    void runListDecoding()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        QFETCH(int, count);
        const auto envelope = PlatformRunsEnvelope::decode(body);
        QCOMPARE(envelope.ok(), decodes);
        // Both outcomes are checked for content: a success by its number of runs, a failure by
        // having some error text to report.
        if (decodes)
            QCOMPARE(int(envelope->result.value_or(std::vector<DaytonaRunSummary>{}).size()), count);
        else
            QVERIFY(!envelope.error().isEmpty());
    }

    // Each row gives a list, the followed run and the id that must be chosen. An empty expectation
    // means no run at all, which differs from falling back to another one.
    void preferredRun_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("followed"); // "-" for none
        QTest::addColumn<QString>("expected"); // empty for none
        // The newest run, agent, has no live session, so the rows can tell recency from
        // watchability. Among the two with a session, new-bb is two days younger than old-daytona,
        // though it comes later in the list.
        const QByteArray mixed = R"([
            {"id":"old-daytona","updatedAt":"2026-01-01T00:00:00Z","liveSession":{"provider":"daytona"}},
            {"id":"new-bb","updatedAt":"2026-01-03T00:00:00Z","liveSession":{"provider":"BrowserBase"}},
            {"id":"agent","updatedAt":"2026-01-04T00:00:00Z","definition":"cloud-agent"}])";
        // With nothing followed, new-bb wins over the newer agent: a run with a watchable session
        // goes before a cloud-agent run without one. Its provider is written in mixed case and
        // still matches.
        QTest::newRow("newest watchable, provider case folded") << mixed << "-"
                                                                << "new-bb";
        // The followed id is trimmed before it is compared, so the space and line break around
        // agent don't matter. It is chosen although two watchable runs are in the list.
        QTest::newRow("followed wins over watchable") << mixed << " agent\n"
                                                      << "agent";
        // A followed run that isn't listed gives nothing. Falling back to new-bb here would show a
        // browser that wasn't asked for.
        QTest::newRow("followed not listed") << mixed << "other"
                                             << "";
        // The id differs from new-bb in a single character, and the dot doesn't stand for the
        // hyphen.
        QTest::newRow("followed with a dot") << mixed << "new.bb"
                                             << "";
        // A run without updatedAt is ranked by its createdAt: b counts as 2 January and beats a,
        // which was updated on 1 January.
        QTest::newRow("createdAt of a later day beats updatedAt")
            << QByteArray(R"([{"id":"a","updatedAt":"2026-01-01T00:00:00Z","liveSession":{"provider":"daytona"}},
                              {"id":"b","createdAt":"2026-01-02T00:00:00Z","liveSession":{"provider":"daytona"}}])")
            << "-"
            << "b";
        // Neither run has a date, so nothing ranks one above the other and the list order must
        // decide.
        QTest::newRow("equal keys keep the service's order")
            << QByteArray(R"([{"id":"first","liveSession":{"provider":"browser-runner"}},
                              {"id":"second","liveSession":{"provider":"browser-runner"}}])")
            << "-"
            << "first";
        // Without a provider the frame mode can make a run watchable, and its case is folded as
        // the provider's is.
        QTest::newRow("no provider, live-url in capitals")
            << QByteArray(R"([{"id":"x","liveSession":{"frameMode":"LIVE-URL"}}])") << "-"
            << "x";
        // A provider that is named but not known settles the matter: the frame mode no longer
        // counts, and the run isn't a cloud-agent either.
        QTest::newRow("other provider with live-url is not watchable")
            << QByteArray(R"([{"id":"x","liveSession":{"provider":"other","frameMode":"live-url"}}])") << "-"
            << "";
        // The last resort when nothing is watchable: a cloud-agent run is chosen although it has
        // no session yet.
        QTest::newRow("cloud-agent without a session")
            << QByteArray(R"([{"id":"x","definition":"cloud-agent"}])") << "-"
            << "x";
        // The definition is compared with its case, unlike provider and frame mode, so the capital
        // C leaves the list without a candidate.
        QTest::newRow("Cloud-agent is another word") << QByteArray(R"([{"id":"x","definition":"Cloud-agent"}])") << "-"
                                                     << "";
    }
    void preferredRun()
    {
        QFETCH(QByteArray, list);
        QFETCH(QString, followed);
        QFETCH(QString, expected);
        // The dash becomes an absent value, because an empty or odd string would still count as a
        // followed id and switch off the automatic choice.
        const auto run = DaytonaRunSummary::preferredRun(
            runs(list), followed == QLatin1String("-") ? std::nullopt : std::optional<QString>(followed));
        // No run turns into an empty string here, which is how the rows write it.
        QCOMPARE(run ? run->id : QString(), expected);
    }

    // An id must end up as exactly one path segment. Characters that would split or end the path
    // are percent-encoded; ids that can't be made into a segment are refused.
    void pathSegments_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("path"); // empty: refused
        QTest::newRow("plain") << "run-1"
                               << "/api/platform/workflows/run-1/browser-live";
        QTest::newRow("space") << "a b"
                               << "/api/platform/workflows/a%20b/browser-live";
        QTest::newRow("slash") << "a/b"
                               << "/api/platform/workflows/a%2Fb/browser-live";
        // The dots may stay because the encoded slash keeps them inside a longer segment: ..%2Fx
        // is a name, not a step up.
        QTest::newRow("climb") << "../x"
                               << "/api/platform/workflows/..%2Fx/browser-live";
        QTest::newRow("query") << "a?b"
                               << "/api/platform/workflows/a%3Fb/browser-live";
        // Encoding can't help here: a segment of one or two dots is removed when a path is
        // normalised, so the request would reach another resource. Hence the refusal.
        QTest::newRow("dot") << "."
                             << "";
        QTest::newRow("dot dot") << ".."
                                 << "";
        // An empty id would leave two slashes in a row and no run named at all.
        QTest::newRow("empty") << ""
                               << "";
    }
    void pathSegments()
    {
        QFETCH(QString, id);
        QFETCH(QString, path);
        QCOMPARE(MonitorPaths::run(id, QStringLiteral("browser-live")).value_or(QString()), path);
        // The demo paths must refuse the same ids as the run paths; the row's expected path serves
        // here just as a yes or no.
        QCOMPARE(MonitorPaths::demoContent(id, true).has_value(), !path.isEmpty());
    }

    // Each row is one reply of the service, with the provider the caller already expects. The
    // error, connection, address and frame columns describe the outcome together, since a refused
    // reply must also leave the earlier connection alone.
    void applyLiveContent_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expectedProvider"); // "-" for none
        QTest::addColumn<QString>("error"); // empty: none
        QTest::addColumn<int>("connection");
        QTest::addColumn<QString>("liveViewURL");
        QTest::addColumn<bool>("frame");
        const QString png = QString::fromLatin1(pngBase64());
        const int live = int(MonitorConnection::live);
        const int discovering = int(MonitorConnection::discovering);
        // The test starts from the waiting state, so waiting in a failing row means that the rule
        // didn't touch the connection.
        const int unchanged = int(MonitorConnection::waiting);
        QTest::newRow("screenshot with data prefix")
            << json({{"ok", true}, {"screenshot", "data:image/png;base64," + png}}) << "daytona"
            << "" << live << "" << true;
        // With three addresses in the body the order is liveViewUrl, then debuggerFullscreenUrl,
        // then url. The next row drops the first one to check the rest of the order.
        QTest::newRow("liveViewUrl beats debugger and url")
            << json({{"ok", true},
                     {"provider", "browserbase"},
                     {"liveViewUrl", browserbasePage},
                     {"debuggerFullscreenUrl", "https://x.viewer.test/d"},
                     {"url", "https://y.viewer.test/u"}})
            << "-"
            << "" << live << browserbasePage << false;
        QTest::newRow("debugger beats url") << json({{"ok", true},
                                                     {"provider", "browserbase"},
                                                     {"debuggerFullscreenUrl", "https://x.viewer.test/d"},
                                                     {"url", "https://y.viewer.test/u"}})
                                            << "-"
                                            << "" << live << "https://x.viewer.test/d" << false;
        // The screenshot is a valid image, yet no frame may come out: a reply that has an address
        // shows the page and not the picture.
        QTest::newRow("address beats screenshot")
            << json({{"ok", true}, {"url", browserbasePage}, {"screenshot", png}}) << "browserbase"
            << "" << live << browserbasePage << false;
        // An unusable screenshot isn't an error for this provider. The connection goes to
        // discovering, so the card keeps waiting for an address.
        QTest::newRow("invalid base64, browserbase waits")
            << json({{"ok", true}, {"screenshot", "not*base64"}}) << "browserbase"
            << "" << discovering << "" << false;
        // The frame mode in the body has the same effect without any provider, and in any mixture
        // of case.
        QTest::newRow("invalid base64, live-url mode waits")
            << json({{"ok", true}, {"frameMode", "Live-URL"}, {"screenshot", "@@"}}) << "-"
            << "" << discovering << "" << false;
        // With neither a provider nor a frame mode to wait for, the same bad text is a failure and
        // the connection stays as it was.
        QTest::newRow("invalid base64, no provider fails")
            << json({{"ok", true}, {"screenshot", "not*base64"}}) << "-"
            << "The browser returned an invalid desktop frame." << unchanged << "" << false;
        // The text passes as base64 but holds no image, which fails as well. The service's own
        // error text takes precedence over the built-in message, even though ok is true.
        QTest::newRow("base64 of no image fails with the service's error")
            << json({{"ok", true}, {"screenshot", "aGVsbG8="}, {"error", "Sandbox asleep."}}) << "daytona"
            << "Sandbox asleep." << unchanged << "" << false;
        QTest::newRow("runner page on the base") << json({{"ok", true}, {"url", runnerPage}}) << "browser-runner"
                                                 << "" << live << runnerPage << false;
        // Port and path equal those of runnerPage and only the host differs, which is enough to
        // refuse the address.
        QTest::newRow("runner page on another host") << json(
            {{"ok", true}, {"url", "http://evil.test:8787/v1/sessions/123e4567-e89b-12d3-a456-426614174000/control"}})
                                                     << "browser-runner"
                                                     << "The live browser returned an invalid viewing URL." << unchanged
                                                     << "" << false;
        // The accepted domain is the one passed in, viewer.test, so a page elsewhere is refused
        // even when the provider's name matches.
        QTest::newRow("provider page on a domain other than the one given")
            << json({{"ok", true}, {"provider", "browserbase"}, {"url", "https://www.browserbase.com/devtools/x"}})
            << "-"
            << "The live browser returned an invalid viewing URL." << unchanged << "" << false;
        QTest::newRow("invalid base64, browser-runner waits")
            << json({{"ok", true}, {"screenshot", "%%%"}}) << "browser-runner"
            << "" << discovering << "" << false;
        // This address is accepted in the rows for browserbase. Under a provider that delivers
        // screenshots it is refused, so the provider decides whether an address is allowed at all.
        QTest::newRow("address of an unknown provider")
            << json({{"ok", true}, {"provider", "daytona"}, {"url", browserbasePage}}) << "-"
            << "The live browser returned an invalid viewing URL." << unchanged << "" << false;
        QTest::newRow("ok false with error") << json({{"ok", false}, {"error", "Gone."}}) << "-"
                                             << "Gone." << unchanged << "" << false;
        // A refusal without a text of its own gets a fixed message, so the error is present
        // whenever ok is false.
        QTest::newRow("ok false without error") << json({{"ok", false}}) << "-"
                                                << "The live browser is unavailable." << unchanged << "" << false;
    }
    void applyLiveContent()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expectedProvider);
        QFETCH(QString, error);
        QFETCH(int, connection);
        QFETCH(QString, liveViewURL);
        QFETCH(bool, frame);
        MonitorPicture current;
        // A state that no successful row expects, so a forgotten update of the connection shows
        // up.
        current.connection = MonitorConnection::waiting;
        const auto outcome = MonitorRules::applyLiveContent(
            body, expectedProvider == QLatin1String("-") ? std::nullopt : std::optional<QString>(expectedProvider),
            current, runnerBase, liveViewDomain, QDateTime::currentDateTimeUtc());
        QCOMPARE(outcome.error.value_or(QString()), error);
        QCOMPARE(int(outcome.next.connection), connection);
        // An absent address becomes an empty string to match the rows. Full encoding keeps the
        // comparison on the address as it would be sent.
        QCOMPARE(outcome.next.liveViewURL.value_or(QUrl()).toString(QUrl::FullyEncoded), liveViewURL);
        QCOMPARE(!outcome.next.frame.isNull(), frame);
        // Holds for each row whatever it expects: a picture shows either an address or a frame,
        // never both.
        QVERIFY(!outcome.next.liveViewURL || outcome.next.frame.isNull());
    }

    // The column taken says whether the service's time is used; otherwise the rule stamps the
    // frame with the moment it was given.
    void captureTime_data()
    {
        QTest::addColumn<QString>("capturedAt");
        QTest::addColumn<bool>("taken");
        QTest::newRow("zulu") << "2026-01-02T03:04:05Z" << true;
        // An offset is as good as a Z: 03:04:05+01:00 is the instant 02:04:05 UTC.
        QTest::newRow("offset") << "2026-01-02T03:04:05+01:00" << true;
        QTest::newRow("fraction") << "2026-01-02T03:04:05.250Z" << false;
        // Without a zone the text doesn't name one instant, so it isn't taken.
        QTest::newRow("no zone") << "2026-01-02T03:04:05" << false;
        QTest::newRow("date only") << "2026-01-02" << false;
        // Well formed but not a date in the calendar; the rule falls back to now and doesn't roll
        // over into March.
        QTest::newRow("impossible day") << "2026-02-31T03:04:05Z" << false;
    }
    void captureTime()
    {
        QFETCH(QString, capturedAt);
        QFETCH(bool, taken);
        // A fixed time years away from those in the rows, so equality with it can mean nothing but
        // the fallback.
        const QDateTime now = QDateTime(QDate(2030, 5, 6), QTime(7, 8, 9), Qt::UTC);
        const auto outcome = MonitorRules::applyLiveContent(
            json({{"ok", true}, {"screenshot", QString::fromLatin1(pngBase64())}, {"capturedAt", capturedAt}}),
            QStringLiteral("daytona"), {}, std::nullopt, liveViewDomain, now);
        // A frame has a capture time in both cases; a time that can't be read costs neither the
        // frame nor its stamp.
        QVERIFY(outcome.next.capturedAt);
        QCOMPARE(*outcome.next.capturedAt == now, !taken);
        // QDateTime compares instants, so the offset row passes whichever zone the rule stores the
        // time in.
        if (taken)
            QCOMPARE(*outcome.next.capturedAt, QDateTime::fromString(capturedAt, Qt::ISODate));
    }

    // The same address again leaves the published value as it was; a demo records its
    // provider and state even when the address is refused.
    void demoFieldsSurviveARefusedAddress()
    {
        // The demo flag is set beforehand because the provider and status are recorded for a demo.
        // The earlier status, opening, must give way to the new one.
        MonitorPicture current;
        current.demoActive = true;
        current.demoStatus = QStringLiteral("opening");
        const auto outcome = MonitorRules::applyLiveContent(json({{"ok", true},
                                                                  {"provider", "Browser-Runner"},
                                                                  {"status", "READY"},
                                                                  {"url", "https://elsewhere.test/"}}),
                                                            std::nullopt, current, runnerBase, liveViewDomain,
                                                            QDateTime::currentDateTimeUtc());
        // The address is on neither the runner's base nor the viewer domain, so the reply fails;
        // the two checks below show that the fields were recorded all the same, in lower case.
        QCOMPARE(outcome.error.value_or(QString()), MonitorText::invalidViewingURL());
        QCOMPARE(outcome.next.demoProvider.value_or(QString()), QStringLiteral("browser-runner"));
        QCOMPARE(outcome.next.demoStatus.value_or(QString()), QStringLiteral("ready"));
    }

    // Combines the account's state with the store's. The buttons column lists the keys in display
    // order, separated by spaces, so a change of order fails as well as a missing button.
    void panel_data()
    {
        QTest::addColumn<int>("session"); // WorkspaceSessionState::Kind
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("liveView");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("canPause");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("buttons");
        using S = DaytonaMonitorStore;
        const int in = WorkspaceSessionState::Authenticated;
        // The account outranks the store: although the store is live, the pill and message ask for
        // a sign-in. Pause is still offered because canPause is true.
        QTest::newRow("signed out, whatever the store")
            << int(WorkspaceSessionState::SignedOut) << int(S::Live) << false << true << true << "SIGN IN"
            << "Sign in to view private browser sessions."
            << "signIn runDemo pause";
        QTest::newRow("checking") << int(WorkspaceSessionState::Checking) << int(S::Waiting) << false << false << false
                                  << "CONNECTING"
                                  << "Checking Kov AI account access\u2026"
                                  << "retryAccess";
        QTest::newRow("unavailable") << int(WorkspaceSessionState::Unavailable) << int(S::Waiting) << false << false
                                     << false << "OFFLINE"
                                     << "No network."
                                     << "retryAccess";
        QTest::newRow("waiting, nothing selected") << in << int(S::Waiting) << false << false << false << "READY"
                                                   << "Start a cloud-agent run and its live browser will appear here."
                                                   << "refresh runDemo";
        // Differs from the row above just in the selection: start then replaces both refresh and
        // runDemo.
        QTest::newRow("waiting, a run selected") << in << int(S::Waiting) << false << true << false << "READY"
                                                 << "Start a cloud-agent run and its live browser will appear here."
                                                 << "start";
        QTest::newRow("discovering") << in << int(S::Discovering) << false << false << false << "CONNECTING"
                                     << "Connecting to the live browser\u2026"
                                     << "refresh";
        // The message is the same as while discovering; the pill and the pause button are what
        // tell the two states apart.
        QTest::newRow("live screenshots") << in << int(S::Live) << false << true << true << "LIVE"
                                          << "Connecting to the live browser\u2026"
                                          << "refresh pause";
        // Pausing leaves canPause true, and the button turns from pause into resume.
        QTest::newRow("paused") << in << int(S::Paused) << false << true << true << "PAUSED"
                                << "Live updates are paused."
                                << "refresh resume";
        // Here the account is signed in but the store has been refused. The buttons match those of
        // a signed-out account, while the wording is slightly different.
        QTest::newRow("store wants sign-in") << in << int(S::SignInRequired) << false << false << false << "SIGN IN"
                                             << "Sign in to view your private browser sessions."
                                             << "signIn runDemo";
        QTest::newRow("failed without live view") << in << int(S::Failed) << false << true << false << "OFFLINE"
                                                  << "Boom."
                                                  << "refresh runDemo";
        // With a live view the offer after a failure changes from running the demo to taking
        // control.
        QTest::newRow("failed with live view") << in << int(S::Failed) << true << true << false << "OFFLINE"
                                               << "Boom."
                                               << "refresh control";
    }
    void panel()
    {
        QFETCH(int, session);
        QFETCH(int, state);
        QFETCH(bool, liveView);
        QFETCH(bool, selected);
        QFETCH(bool, canPause);
        QFETCH(QString, pill);
        QFETCH(QString, message);
        QFETCH(QString, buttons);
        WorkspaceSessionState account;
        switch (session) {
        case WorkspaceSessionState::Authenticated:
            account = WorkspaceSessionState::authenticated(WorkspaceIdentity{
                QStringLiteral("u1"), QStringLiteral("U"), QStringLiteral("u@x.test"), QStringLiteral("password")});
            break;
        case WorkspaceSessionState::SignedOut:
            account = WorkspaceSessionState::signedOut();
            break;
        case WorkspaceSessionState::Unavailable:
            account = WorkspaceSessionState::unavailable(QStringLiteral("No network."));
            break;
        // Checking has no case of its own and arrives here.
        default:
            account = WorkspaceSessionState::checking();
            break;
        }
        const auto s = DaytonaMonitorStore::ConnectionState(state);
        QCOMPARE(MonitorPanelModel::pillLabel(MonitorPanelModel::effectiveSignal(account, s)), pill);
        // The failure text is passed in each row but expected just in the failed ones, which also
        // checks that the other states ignore it.
        QCOMPARE(MonitorPanelModel::emptyMessage(account, s, QStringLiteral("Boom.")), message);
        QStringList keys;
        // The liveView column fills two arguments, so those two flags change together in each row.
        for (const auto button : MonitorPanelModel::buttons(account, s, liveView, selected, canPause, liveView))
            keys << MonitorPanelModel::buttonKey(button);
        QCOMPARE(keys.join(QLatin1Char(' ')), buttons);
    }

    // The runner base decides the identity. The last check keeps the runner's page but moves the
    // base to another port, and the same address then counts as browserbase.
    void liveViewIdentity()
    {
        QCOMPARE(MonitorPanelModel::liveViewIdentity(QUrl(runnerPage), runnerBase), QStringLiteral("browser-runner"));
        QCOMPARE(MonitorPanelModel::liveViewIdentity(QUrl(browserbasePage), runnerBase), QStringLiteral("browserbase"));
        QCOMPARE(MonitorPanelModel::liveViewIdentity(QUrl(runnerPage), QUrl(QStringLiteral("http://127.0.0.1:9/"))),
                 QStringLiteral("browserbase"));
    }

    // The card's buttons are rows keyed by action: the store's frequent news (a new frame, a
    // poll that changes nothing the buttons show) signals nothing, and a change of session
    // touches only the buttons that differ.
    void panelButtonsChangeOnlyWithWhatTheyShow()
    {
        // Declared before the panel that watches it, so it is destroyed after the panel.
        DaytonaMonitorStore store;
        MonitorPanelModel panel;
        // Checks the list model's consistency whenever it signals a change, and reports a
        // violation as a failure of this test.
        QAbstractItemModelTester tester(panel.buttonList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        panel.setMonitor(&store);
        panel.setSessionState(WorkspaceSessionState::signedOut());
        QStringList expected;
        // The expected rows come from the static rule tested above, so this test follows it when
        // the buttons change and checks just that the model shows them.
        for (const auto button : MonitorPanelModel::buttons(WorkspaceSessionState::signedOut(), store.connectionState(),
                                                            false, false, false, false))
            expected << MonitorPanelModel::buttonKey(button);
        QCOMPARE(TestSupport::column(panel.buttonList(), "buttonKey"), expected);
        // An empty list would have nothing to signal, and the silence checked below would prove
        // nothing.
        QVERIFY(!expected.isEmpty());

        // Attached after the setup, so the signals that filled the list aren't counted.
        TestSupport::ModelSignalLog log(panel.buttonList());
        // Emitted by hand with nothing changed in the store: the panel must compare what it would
        // show and not rebuild its rows on each signal.
        Q_EMIT store.frameChanged();
        Q_EMIT store.monitorChanged();
        QCOMPARE(log.take(), QStringList());
        // Setting an equal session state again must be as silent as the store's news.
        panel.setSessionState(WorkspaceSessionState::signedOut());
        QCOMPARE(log.take(), QStringList());
    }
};

KOV_TEST_MAIN(TestMonitorRules)
#include "tst_monitorrules.moc"
