// The agent phone section's rules and view objects: the derived texts, the sheets' checks and
// requests, the faces of the section and the recent calls, over a real model and stand-in.

#include "phone/agentphoneforms.h"
#include "phone/agentphonesection.h"
#include "phone/phoneclient.h"
#include "phone/phonesectionrules.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

Q_DECLARE_METATYPE(PhoneSectionRules::SetupFields)

using namespace PhoneSectionRules;

namespace {

const QString ada = QStringLiteral("ada@example.com");

// A line with both directions on and no approved callers, which the rules show as "Any caller".
// Tests change their own copy.
AgentPhoneLine line()
{
    AgentPhoneLine l;
    l.id = QStringLiteral("line-1");
    l.label = QStringLiteral("Agent line");
    l.phoneNumber = QStringLiteral("+14155550101");
    l.agentId = QStringLiteral("main");
    l.agentName = QStringLiteral("Kov");
    l.voice = QStringLiteral("marin");
    l.inboundEnabled = true;
    l.outboundEnabled = true;
    l.status = QStringLiteral("active");
    return l;
}

// Odd numbers make inbound calls, even ones outbound, and n is padded to four digits: 7 gives an
// inbound call from +14155550007. No time is set, and an empty purpose makes a row show the
// agent's name instead.
AgentPhoneCall call(int n, const QString &status = QStringLiteral("completed"), const QString &purpose = {})
{
    AgentPhoneCall c;
    c.id = QStringLiteral("call-%1").arg(n);
    c.direction = n % 2 ? QStringLiteral("inbound") : QStringLiteral("outbound");
    c.remoteNumber = QStringLiteral("+1415555%1").arg(n, 4, 10, QLatin1Char('0'));
    c.status = status;
    c.agentName = QStringLiteral("Kov");
    c.purpose = purpose;
    return c;
}

// Valid in every respect but the token, which the caller supplies, so a table row can spoil one
// field and be sure that this field decides. Callers and both switches keep their defaults.
SetupFields newLink(const QString &token)
{
    SetupFields f;
    f.accountSid = QStringLiteral("AC") + QString(32, QLatin1Char('a'));
    f.authToken = token;
    f.phoneNumber = QStringLiteral("+14155550101");
    f.label = QStringLiteral("Agent line");
    f.agentId = QStringLiteral("main");
    return f;
}

} // namespace

// Clients and sections are locals of the tests and are gone before cleanup() resets the service
// they talk to.
class TestPhoneSection : public QObject
{
    Q_OBJECT

    std::unique_ptr<Standin::Service> service;

    // A signed-in client whose phone state the test then sets.
    std::unique_ptr<PhoneClient> signedIn()
    {
        // The account has to exist before the sign-in, and each test adds it anew because its
        // service is new.
        service->addAccount(ada, QStringLiteral("pw"), QStringLiteral("Ada"));
        auto client = std::make_unique<PhoneClient>(*service);
        // QVERIFY cannot be used in a function that returns a value, so failure comes back as null
        // and each caller checks the pointer first.
        if (!client->signIn(ada))
            return nullptr;
        return client;
    }

private Q_SLOTS:
    void init()
    {
        service = std::make_unique<Standin::Service>();
        // The service listens before its URL is read, and the variable is set before the test body
        // creates a client.
        QVERIFY(service->listen());
        qputenv("TORVANE_API_BASE_URL", service->baseUrl().toString().toUtf8());
    }
    void cleanup()
    {
        // Removed before the service goes, so the variable never names an address that no longer
        // answers.
        qunsetenv("TORVANE_API_BASE_URL");
        service.reset();
    }

    // ---- Rules -----------------------------------------------------------------------------

    void canSave_data()
    {
        QTest::addColumn<SetupFields>("fields");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("expected");
        // The two sides of the token's limit: 31 characters are refused, 32 accepted.
        const QString t31 = QString(31, QLatin1Char('t'));
        const QString t32 = QString(32, QLatin1Char('t'));
        QTest::newRow("token of 31") << newLink(t31) << false << false;
        QTest::newRow("token of 32") << newLink(t32) << false << true;
        // 30 letters and a two-unit emoji: 32 code units, 31 characters as seen.
        QTest::newRow("31 seen characters with an emoji")
            << newLink(QString(30, QLatin1Char('t')) + QStringLiteral("👍")) << false << false;
        // 33 code units but 32 characters as seen. With the row above, this shows that the length
        // is counted in visible characters.
        QTest::newRow("32 seen characters with an emoji") << newLink(t31 + QStringLiteral("👍")) << false << true;
        // The check counts the text as typed, trailing space included, while linkRequest() trims
        // it later.
        QTest::newRow("31 and a trailing space") << newLink(t31 + QLatin1Char(' ')) << false << true;
        SetupFields sid = newLink(t32);
        // The SID is checked untrimmed, unlike the phone number below, which passes with spaces
        // and a line break around it.
        sid.accountSid.prepend(QLatin1Char(' '));
        QTest::newRow("SID with a leading space") << sid << false << false;
        SetupFields lower = newLink(t32);
        // A short SID is not the reason for the refusal: "AC1" is accepted in the form test
        // further down. The prefix must be in upper case.
        lower.accountSid = QStringLiteral("ac123");
        QTest::newRow("SID in lower case") << lower << false << false;
        SetupFields spaced = newLink(t32);
        spaced.phoneNumber = QStringLiteral("  +14155550101 \n");
        QTest::newRow("number with spaces around") << spaced << false << true;
        SetupFields noPlus = newLink(t32);
        noPlus.phoneNumber = QStringLiteral("14155550101");
        QTest::newRow("number without +") << noPlus << false << false;
        SetupFields off = newLink(t32);
        // A line that can neither take nor place calls is refused both when linking and when
        // editing, hence two rows from the same fields.
        off.inboundEnabled = off.outboundEnabled = false;
        QTest::newRow("both switches off") << off << false << false;
        QTest::newRow("both off, editing") << off << true << false;
        SetupFields blank = newLink(t32);
        // The label is judged without its outer spaces, so spaces alone count as empty.
        blank.label = QStringLiteral("   ");
        QTest::newRow("label of spaces") << blank << false << false;
        SetupFields noAgent = newLink(t32);
        noAgent.agentId.clear();
        QTest::newRow("no agent") << noAgent << false << false;
        // SID, token and number stay empty. With inbound off, the outbound default keeps one
        // direction on, so missing credentials are the only difference between the two rows below.
        SetupFields editing;
        editing.label = QStringLiteral("Line");
        editing.agentId = QStringLiteral("main");
        editing.inboundEnabled = false;
        QTest::newRow("editing without credentials") << editing << true << true;
        QTest::newRow("the same, linking") << editing << false << false;
    }
    void canSave()
    {
        QFETCH(SetupFields, fields);
        QFETCH(bool, editing);
        QFETCH(bool, expected);
        // The namespace is needed because the test slot of the same name hides the function inside
        // this class.
        QCOMPARE(PhoneSectionRules::canSave(fields, editing), expected);
    }

    void requestsAreTrimmedAsTyped()
    {
        // 32 characters as typed, 31 once trimmed, which is the size expected in the request.
        SetupFields f = newLink(QString(31, QLatin1Char('t')) + QLatin1Char(' '));
        f.accountSid = QStringLiteral(" AC1 ");
        f.phoneNumber = QStringLiteral(" +1 ");
        f.label = QStringLiteral(" Line ");
        f.agentId = QStringLiteral(" main");
        f.allowedInboundCallers = QStringLiteral("+1,+2");
        const AgentPhoneLinkRequest link = linkRequest(f);
        QCOMPARE(link.authToken.size(), 31);
        QCOMPARE(link.accountSid, QStringLiteral("AC1"));
        QCOMPARE(link.phoneNumber, QStringLiteral("+1"));
        QCOMPARE(link.label, QStringLiteral("Line"));
        QCOMPARE(link.agentId, QStringLiteral(" main")); // the picker's value, as chosen
        // Switching inbound off must not drop the approved callers: the routing request still
        // carries both.
        f.inboundEnabled = false;
        const AgentPhoneRoutingRequest routing = routingRequest(f);
        QCOMPARE(routing.allowedInboundCallers, (QStringList{QStringLiteral("+1"), QStringLiteral("+2")}));
        // Destination and purpose are both trimmed for the request, though confirmationText()
        // shows the number as typed.
        const AgentPhoneOutboundRequest outbound = outboundRequest(QStringLiteral(" +1 "), QStringLiteral(" Hi "));
        QCOMPARE(outbound.to, QStringLiteral("+1"));
        QCOMPARE(outbound.purpose, QStringLiteral("Hi"));
    }

    void allowedCallers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("callers");
        // Splitting at the comma and the line breaks gives "a", "b", an empty piece and " c ";
        // trimming and dropping the empty one leaves three.
        QTest::newRow("comma, empty line, spaces") << "a,b\n\n c " << QStringList{"a", "b", "c"};
        QTest::newRow("a space does not split") << "a b" << QStringList{"a b"};
        // Order and repeats are kept as entered.
        QTest::newRow("duplicates stay") << "+1\n+1" << QStringList{"+1", "+1"};
        // Pieces of nothing but spaces vanish, so this text gives an empty list, which the card
        // shows as "Any caller".
        QTest::newRow("only separators") << " ,\n, " << QStringList{};
        // No carriage return may stay attached to the first number.
        QTest::newRow("CRLF") << "+1\r\n+2" << QStringList{"+1", "+2"};
    }
    void allowedCallers()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, callers);
        QCOMPARE(PhoneSectionRules::allowedCallers(text), callers);
    }

    void texts()
    {
        AgentPhoneLine l = line();
        QCOMPARE(inboundDetail(l), QStringLiteral("Any caller"));
        l.allowedInboundCallers = {QStringLiteral("+1"), QStringLiteral("+2")};
        QCOMPARE(inboundDetail(l), QStringLiteral("2 approved"));
        // The switch outranks the list: two callers are still approved, yet the text is "Off".
        l.inboundEnabled = false;
        QCOMPARE(inboundDetail(l), QStringLiteral("Off"));

        QCOMPARE(statusBadgeText(QStringLiteral("active")), QStringLiteral("Active"));
        // The badge capitalises words parted by spaces and lowers the rest; a hyphen stays and
        // starts no new word.
        QCOMPARE(statusBadgeText(QStringLiteral("sync-failed")), QStringLiteral("Sync-failed"));
        QCOMPARE(statusBadgeText(QStringLiteral("NEEDS attention")), QStringLiteral("Needs Attention"));
        QVERIFY(isHealthyStatus(QStringLiteral("active")));
        // Health compares the raw status exactly. "Active" looks the same on the badge as "active"
        // but does not count as healthy.
        QVERIFY(!isHealthyStatus(QStringLiteral("Active")));
        QVERIFY(!isHealthyStatus(QStringLiteral(" active")));
        // Unlike the badge, a call's status turns hyphens into spaces and capitalises each part.
        QCOMPARE(callStatusText(QStringLiteral("no-answer")), QStringLiteral("No Answer"));
        QCOMPARE(callStatusText(QStringLiteral("in-PROGRESS")), QStringLiteral("In Progress"));
        QCOMPARE(missingText({QStringLiteral("A"), QStringLiteral("B")}), QStringLiteral("A · B"));
        QCOMPARE(voiceText(QStringLiteral("marin")), QStringLiteral("Marin voice"));

        // The number may have spaces around it, and a purpose of spaces alone counts as missing.
        QVERIFY(canPlaceCall(QStringLiteral(" +14155550101 "), QStringLiteral("Hi")));
        QVERIFY(!canPlaceCall(QStringLiteral("+14155550101"), QStringLiteral("   ")));
        QVERIFY(!canPlaceCall(QStringLiteral("14155550101"), QStringLiteral("Hi")));
        // The number appears exactly as typed, hence two spaces before it and one before the full
        // stop.
        QCOMPARE(confirmationText(line(), QStringLiteral(" +1 415 ")), QStringLiteral("The Kov will call  +1 415 ."));
        // Without a line there is no agent name, so a general wording takes its place.
        QCOMPARE(confirmationText(std::nullopt, QStringLiteral("+1")),
                 QStringLiteral("The assigned agent will call +1."));
    }

    // ---- Section ---------------------------------------------------------------------------

    void faces()
    {
        PhoneClient client(*service);
        AgentPhoneSection section;
        section.setBrowser(client.model.get());
        // The session is not settled right after construction; the signed-out face can be checked
        // only once the client has reached that state.
        QVERIFY(QTest::qWaitFor(
            [&] { return client.model->workspaceSessionState().kind() == WorkspaceSessionState::SignedOut; }, 10000));
        QCOMPARE(section.face(), AgentPhoneSection::Face::SignedOut);
        // Showing the section while signed out must start no phone request.
        section.appear();
        QVERIFY(!client.model->isAgentPhoneActionInFlight());

        service->addAccount(ada, QStringLiteral("pw"), QStringLiteral("Ada"));
        service->script("GET", QStringLiteral("/api/account/phone"),
                        Standin::ScriptedReply::html(500, "<html/>").delayed(std::chrono::milliseconds(300)), 1);
        // The faces in the order they appear. The signal can also come without a new face, so
        // repeats are left out.
        QList<AgentPhoneSection::Face> seen;
        connect(&section, &AgentPhoneSection::changed, this, [&] {
            if (seen.isEmpty() || seen.last() != section.face())
                seen.append(section.face());
        });
        // The final face is checked directly below, so this relies on signIn() returning after the
        // failed first load has ended.
        QVERIFY(client.signIn(ada));
        // A failed first load shows the empty state, without a backend line, with the error.
        QVERIFY(seen.contains(AgentPhoneSection::Face::Checking));
        QCOMPARE(section.face(), AgentPhoneSection::Face::Empty);
        QCOMPARE(section.backend(), AgentPhoneSection::Backend::Unknown);
        // The face is Empty, but linking stays closed until the service has said that its backend
        // is ready.
        QVERIFY(!section.connectEnabled());
        QVERIFY(!section.errorText().isEmpty());

        // Shown again: the line is still not loaded, so it loads, and then the stand-in answers.
        section.appear();
        QVERIFY(client.settled());
        QCOMPARE(section.backend(), AgentPhoneSection::Backend::Ready);
        QVERIFY(section.connectEnabled());
        QVERIFY(section.errorText().isEmpty());
        // Loaded: showing it again loads nothing.
        service->clearRequests();
        section.appear();
        // The in-flight flag is what would reveal a started load.
        QVERIFY(!client.model->isAgentPhoneActionInFlight());
    }

    void backendSetupRequired()
    {
        auto client = signedIn();
        QVERIFY(client);
        AgentPhoneSection section;
        section.setBrowser(client->model.get());
        AgentPhoneState state = AgentPhoneState::unavailable();
        // Marks the answer as received. Loaded but unavailable means the service needs setup;
        // after the failed load in faces() the backend was Unknown instead.
        state.loaded = true;
        state.configuration.missing = {QStringLiteral("A"), QStringLiteral("B")};
        client->model->setAgentPhoneState(state);
        QCOMPARE(section.face(), AgentPhoneSection::Face::Empty);
        QCOMPARE(section.backend(), AgentPhoneSection::Backend::SetupRequired);
        QCOMPARE(section.missingText(), QStringLiteral("A · B"));
        QVERIFY(!section.connectEnabled());
        // The section refuses by itself and does not rely on the view disabling its button.
        section.presentSetup();
        QVERIFY(!section.setupPresented());
    }

    void lineCard()
    {
        auto client = signedIn();
        QVERIFY(client);
        AgentPhoneSection section;
        section.setBrowser(client->model.get());
        // Attached before the rows change, so it watches the model through both updates and
        // reports a broken signal order as a test failure.
        QAbstractItemModelTester tester(section.calls(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        AgentPhoneState state = client->model->agentPhoneState();
        AgentPhoneLine l = line();
        // Capitalised on purpose: the badge text is right while the health check must still fail.
        l.status = QStringLiteral("Active");
        // A line exists, so only the outbound switch can be what blocks placing a call.
        l.outboundEnabled = false;
        l.allowedInboundCallers = {QStringLiteral("+1"), QStringLiteral("+2")};
        state.line = l;
        state.configuration.model = QStringLiteral("gpt-realtime");
        for (int i = 1; i <= 8; ++i)
            state.calls.append(call(i, QStringLiteral("no-answer")));
        client->model->setAgentPhoneState(state);

        QCOMPARE(section.face(), AgentPhoneSection::Face::Line);
        QCOMPARE(section.statusText(), QStringLiteral("Active"));
        QVERIFY(!section.statusHealthy());
        QCOMPARE(section.modelText(), QStringLiteral("Twilio · gpt-realtime"));
        QCOMPARE(section.voiceText(), QStringLiteral("Marin voice"));
        QCOMPARE(section.inboundDetail(), QStringLiteral("2 approved"));
        QCOMPARE(section.outboundDetail(), QStringLiteral("Off"));
        QVERIFY(!section.placeCallEnabled());
        // The sheet stays closed even when asked for directly, not just through a disabled button.
        section.presentOutbound();
        QVERIFY(!section.outboundPresented());

        // Eight calls: six rows, five dividers.
        AgentPhoneCallListModel *rows = section.calls();
        QCOMPARE(rows->rowCount(), 6);
        int dividers = 0;
        // Each true adds one. The last row has no divider, so six rows give five.
        for (int i = 0; i < rows->rowCount(); ++i)
            dividers += rows->index(i).data(AgentPhoneCallListModel::ShowsDividerRole).toBool();
        QCOMPARE(dividers, 5);
        const QModelIndex first = rows->index(0);
        // Row 0 is call 1, odd and therefore inbound; having no purpose it shows the agent, and
        // having no time it reads "Recently".
        QCOMPARE(first.data(AgentPhoneCallListModel::StatusRole).toString(), QStringLiteral("No Answer"));
        QCOMPARE(first.data(AgentPhoneCallListModel::DetailRole).toString(), QStringLiteral("Kov"));
        QCOMPARE(first.data(AgentPhoneCallListModel::TimeRole).toString(), QStringLiteral("Recently"));
        QVERIFY(first.data(AgentPhoneCallListModel::InboundRole).toBool());

        // One call: one row, no divider; a purpose shows instead of the agent.
        state.calls = {call(2, QStringLiteral("completed"), QStringLiteral("Confirm Friday"))};
        // This changes the local copy; the section sees it only after the state is set again on
        // the next line.
        state.line->status = QStringLiteral("active");
        client->model->setAgentPhoneState(state);
        QCOMPARE(rows->rowCount(), 1);
        // The only row is also the last one, so its divider must go as the list shrinks from six
        // rows to one.
        QVERIFY(!rows->index(0).data(AgentPhoneCallListModel::ShowsDividerRole).toBool());
        QCOMPARE(rows->index(0).data(AgentPhoneCallListModel::DetailRole).toString(), QStringLiteral("Confirm Friday"));
        QVERIFY(section.statusHealthy());
    }

    void everyActionWaitsWhileARequestRuns()
    {
        auto client = signedIn();
        QVERIFY(client);
        AgentPhoneSection section;
        section.setBrowser(client->model.get());
        AgentPhoneState state = client->model->agentPhoneState();
        state.line = line();
        client->model->setAgentPhoneState(state);
        // Both actions are open at first, so the refusals that follow can come only from the
        // in-flight flag.
        QVERIFY(section.placeCallEnabled());
        QVERIFY(section.connectEnabled());

        // Set by hand, without a real request, so the busy state lasts as long as the test needs
        // it.
        client->model->setAgentPhoneActionInFlight(true);
        QVERIFY(section.busy());
        QVERIFY(!section.placeCallEnabled());
        QVERIFY(!section.connectEnabled());
        section.presentSetup();
        section.presentOutbound();
        section.presentDisconnectConfirmation();
        QVERIFY(!section.setupPresented() && !section.outboundPresented()
                && !section.disconnectConfirmationPresented());
        service->clearRequests();
        section.refresh();
        // Gives an unwanted request time to arrive before its absence is checked.
        QTest::qWait(50);
        QVERIFY(client->phoneRequests().isEmpty());
        // With the flag cleared the same call succeeds, which shows that nothing else was holding
        // it back.
        client->model->setAgentPhoneActionInFlight(false);
        section.presentDisconnectConfirmation();
        QVERIFY(section.disconnectConfirmationPresented());
    }

    // A sheet holds one account's line and typed credentials: another account closes it.
    void anAccountChangeClosesTheSheets()
    {
        auto client = signedIn();
        QVERIFY(client);
        AgentPhoneSection section;
        section.setBrowser(client->model.get());
        AgentPhoneState state = client->model->agentPhoneState();
        state.line = line();
        client->model->setAgentPhoneState(state);
        section.presentSetup();
        QVERIFY(section.setupPresented());

        // A re-check of the same account leaves it open.
        WorkspaceIdentity same = client->model->workspaceSessionState().identity();
        // Only the name differs, the id is the same, so this counts as the same account.
        same.name = QStringLiteral("Ada L.");
        client->model->setWorkspaceSessionState(WorkspaceSessionState::authenticated(same));
        QVERIFY(section.setupPresented());

        // Closed first so that the account change is tested against the outbound sheet, the setup
        // sheet having been covered above.
        section.setSetupPresented(false);
        section.presentOutbound();
        QVERIFY(section.outboundPresented());
        WorkspaceIdentity other = same;
        // Everything but the id is copied, so the id alone must cause the sheets to close.
        other.id = QStringLiteral("someone-else");
        client->model->setWorkspaceSessionState(WorkspaceSessionState::authenticated(other));
        QVERIFY(!section.outboundPresented());
        QVERIFY(!section.setupPresented());
    }

    void consoleOpensInTheBrowser()
    {
        PhoneClient client(*service);
        AgentPhoneSection section;
        section.setBrowser(client.model.get());
        // Needs no sign-in and no line. The client's launcher records the address, and the list
        // must hold exactly that one.
        section.openTwilioConsole();
        QCOMPARE(client.launcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://console.twilio.com/"))});
    }

    // ---- Forms -----------------------------------------------------------------------------

    void setupFormStartsFromTheLineOrAFreshLink()
    {
        auto client = signedIn();
        QVERIFY(client);
        // A loaded state without agents: the form falls back to "main" as the id, but with no row
        // to point at the index is -1 and the note is empty.
        AgentPhoneState state = AgentPhoneState::unavailable();
        state.loaded = true;
        client->model->setAgentPhoneState(state);
        AgentPhoneSetupForm fresh;
        fresh.setBrowser(client->model.get());
        QVERIFY(!fresh.editing());
        QCOMPARE(fresh.agentId(), QStringLiteral("main"));
        QCOMPARE(fresh.agentIndex(), -1);
        QVERIFY(fresh.agentNote().isEmpty());
        QCOMPARE(fresh.label(), QStringLiteral("Agent line"));
        QVERIFY(fresh.inboundEnabled() && fresh.outboundEnabled());

        client->model->refreshAgentPhone();
        QVERIFY(client->settled());
        AgentPhoneSetupForm withAgents;
        // Attached before setBrowser() fills the list, so the filling itself is checked too.
        QAbstractItemModelTester tester(withAgents.agents(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        withAgents.setBrowser(client->model.get());
        QCOMPARE(withAgents.agents()->rowCount(), 2);
        const QModelIndex second = withAgents.agents()->index(1);
        QCOMPARE(second.data(AgentPhoneAgentListModel::NameRole).toString(), QStringLiteral("Front desk"));
        QCOMPARE(second.data(AgentPhoneAgentListModel::VoiceRole).toString(), QStringLiteral("Cedar"));
        QCOMPARE(withAgents.agentId(), QStringLiteral("main"));
        QCOMPARE(withAgents.agentIndex(), 0);
        QCOMPARE(withAgents.agentNote(),
                 QStringLiteral("The account's main agent. Uses the Marin Realtime voice and this account's saved "
                                "agent instructions."));
        // Selection goes by row, while the form keeps the agent's id.
        withAgents.selectAgent(1);
        QCOMPARE(withAgents.agentId(), QStringLiteral("front-desk"));

        state = client->model->agentPhoneState();
        AgentPhoneLine l = line();
        // The callers come back one per line, a form that allowedCallers() splits into the same
        // list again.
        l.allowedInboundCallers = {QStringLiteral("+1"), QStringLiteral("+2")};
        // Differs from a fresh form's default, so the check below proves that the value came from
        // the line.
        l.inboundEnabled = false;
        state.line = l;
        client->model->setAgentPhoneState(state);
        AgentPhoneSetupForm editing;
        editing.setBrowser(client->model.get());
        QVERIFY(editing.editing());
        QCOMPARE(editing.title(), QStringLiteral("Edit agent phone"));
        QCOMPARE(editing.confirmTitle(), QStringLiteral("Save"));
        QCOMPARE(editing.allowedInboundCallers(), QStringLiteral("+1\n+2"));
        QVERIFY(!editing.inboundEnabled());
        // No credentials were entered; editing does not need them, and outbound is still on.
        QVERIFY(editing.canSave());
    }

    void setupFormShowsTheServiceTextUnchanged()
    {
        auto client = signedIn();
        QVERIFY(client);
        service->phone().account(ada).notFound = true;
        AgentPhoneSetupForm form;
        form.setBrowser(client->model.get());
        // Label, agent and switches are not set here; the form's own defaults complete the link.
        form.setAccountSid(QStringLiteral("AC1"));
        form.setAuthToken(QString(32, QLatin1Char('t')));
        form.setPhoneNumber(QStringLiteral("+14155550101"));
        QVERIFY(form.saveEnabled());
        QSignalSpy finished(&form, &AgentPhoneSetupForm::finished);
        form.save();
        // Checked before the event loop runs again: both buttons lock at once, so a second save or
        // a cancel cannot cut across the request.
        QVERIFY(!form.saveEnabled() && !form.cancelEnabled());
        QVERIFY(client->settled());
        QCOMPARE(form.errorMessage(), QStringLiteral("Not found"));
        // One failure, two texts: the form keeps the service's words, while the model's error
        // explains it for the section.
        QCOMPARE(client->model->agentPhoneError(),
                 QStringLiteral("Phone setup needs the matching Kov AI backend update in this environment."));
        // After a failure the form stays open with its fields, so the retry below needs no new
        // input.
        QCOMPARE(finished.size(), 0);

        service->phone().account(ada).notFound = false;
        form.save();
        // The old error goes when the new attempt starts, not when its answer comes.
        QVERIFY(form.errorMessage().isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return finished.size() == 1; }, 10000));
        QVERIFY(client->model->agentPhoneState().line);
    }

    void outboundFormNeedsTheSecondStep()
    {
        auto client = signedIn();
        QVERIFY(client);
        bool linked = false;
        // An outbound call needs a line, so one is linked through the service first. The callback
        // gets no failure on success.
        client->model->connectAgentPhone(acceptedLink(),
                                         [&](const std::optional<AgentPhoneFailure> &f) { linked = !f; });
        QVERIFY(QTest::qWaitFor([&] { return linked; }, 10000));
        // Drops the linking requests, so the counts below cover the call alone.
        service->clearRequests();

        AgentPhoneOutboundForm form;
        form.setBrowser(client->model.get());
        // The trailing space is kept in the form and the confirmation, but the number of the
        // recorded call below has none.
        form.setDestination(QStringLiteral("+14155550199 "));
        QVERIFY(!form.reviewEnabled());
        form.setPurpose(QStringLiteral("Confirm"));
        QVERIFY(form.reviewEnabled());
        QCOMPARE(form.confirmationText(), QStringLiteral("The Kov will call +14155550199 ."));
        form.placeCall(); // not confirmed: nothing
        QTest::qWait(50);
        QVERIFY(client->phoneRequests().isEmpty());

        QSignalSpy finished(&form, &AgentPhoneOutboundForm::finished);
        // Opens the confirmation, without which placeCall() does nothing, as shown just above.
        form.review();
        QVERIFY(form.confirmationPresented());
        form.placeCall();
        // Closed as soon as the call is sent, so another call would need a new review.
        QVERIFY(!form.confirmationPresented());
        QVERIFY(QTest::qWaitFor([&] { return finished.size() == 1; }, 10000));
        QCOMPARE(client->model->agentPhoneState().calls.first().remoteNumber, QStringLiteral("+14155550199"));
        // One request in all: the call is neither sent twice nor followed by a separate reload.
        QCOMPARE(client->phoneRequests().size(), 1);
    }
};

KOV_TEST_MAIN(TestPhoneSection)
#include "tst_phonesection.moc"
