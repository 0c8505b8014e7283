// The model's agent phone operations over real HTTP against the loopback stand-in: the reply
// rule, the merge, the guards, the bodies sent, and what a change of account leaves behind.

#include "phone/phoneclient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

using Standin::ScriptedReply;

namespace {

// Line operations use this path, while placed calls go to "/calls" below it.
const QString phonePath = QStringLiteral("/api/account/phone");
const QString ada = QStringLiteral("ada@example.com");

// Waits for a mutation's completion; its failure text, or nullopt on success.
struct Outcome
{
    bool done = false;
    // An empty text is still a failure: the reply {"ok":false,"error":""} ends with "" here, not
    // with nullopt. Tests must therefore ask whether there is a value, not whether the text is
    // empty.
    std::optional<QString> failure;
    // The callback holds a pointer to this Outcome, so the object must stay where it is until the
    // operation has ended. The tests wait for done before they leave its scope.
    AgentPhoneCompletion completion()
    {
        return [this](const std::optional<AgentPhoneFailure> &f) {
            // A completion may run once only; a second run fails the test here and leaves the
            // first result in place.
            QVERIFY(!done);
            done = true;
            failure = f ? std::optional<QString>(f->description()) : std::nullopt;
        };
    }
};

AgentPhoneLine line(const QString &id)
{
    AgentPhoneLine l;
    l.id = id;
    l.label = QStringLiteral("Line ") + id;
    l.phoneNumber = QStringLiteral("+1555000") + id;
    l.agentId = QStringLiteral("main");
    l.agentName = QStringLiteral("Kov");
    l.status = QStringLiteral("active");
    return l;
}

QJsonObject lineJson(const QString &id)
{
    // Mirrors line() in label, number and agent for the same id, in the service's field names.
    // merge_data() uses it with id "2", so that the new line differs from the starting line "1".
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("provider"), QStringLiteral("twilio")},
                       {QStringLiteral("label"), QStringLiteral("Line ") + id},
                       {QStringLiteral("phoneNumber"), QStringLiteral("+1555000") + id},
                       {QStringLiteral("maskedPhoneNumber"), QStringLiteral("+1•••")},
                       {QStringLiteral("agentId"), QStringLiteral("main")},
                       {QStringLiteral("agentName"), QStringLiteral("Kov")},
                       {QStringLiteral("voice"), QStringLiteral("marin")},
                       {QStringLiteral("inboundEnabled"), true},
                       {QStringLiteral("outboundEnabled"), true},
                       {QStringLiteral("allowedInboundCallers"), QJsonArray()},
                       {QStringLiteral("status"), QStringLiteral("active")},
                       {QStringLiteral("webhookUrl"), QStringLiteral("https://x")},
                       {QStringLiteral("syncError"), QString()}};
}

// Every part carries a recognizable old value, so merge() can tell what a reply kept from what it
// replaced.
AgentPhoneState startingState()
{
    AgentPhoneState state;
    state.configuration.ready = true;
    state.configuration.model = QStringLiteral("old-model");
    state.line = line(QStringLiteral("1"));
    AgentPhoneCall call;
    call.id = QStringLiteral("call-old");
    state.calls = {call};
    AgentPhoneAgent agent;
    agent.id = QStringLiteral("main");
    state.agents = {agent};
    state.warning = QStringLiteral("Old warning");
    // Starts as false so that merge() can see the refresh turn it on.
    state.loaded = false;
    return state;
}

} // namespace

class TestPhoneRequests : public QObject
{
    Q_OBJECT

    std::unique_ptr<Standin::Service> service;

private Q_SLOTS:
    void init()
    {
        service = std::make_unique<Standin::Service>();
        QVERIFY(service->listen());
        // Comes after listen(), when the service is up, and before a test builds its client.
        qputenv("TORVANE_API_BASE_URL", service->baseUrl().toString().toUtf8());
    }
    void cleanup()
    {
        qunsetenv("TORVANE_API_BASE_URL");
        // The clients hold a reference to the service but are locals of the tests, so they are
        // gone by the time it is destroyed here.
        service.reset();
    }

    void sessionLoadsTheLine()
    {
        service->addAccount(ada, QStringLiteral("pw"), QStringLiteral("Ada"));
        // Set before the client exists, because signing in already loads the phone state.
        service->phone().account(ada).missing = {QStringLiteral("A")};
        PhoneClient client(*service);
        QVERIFY(client.signIn(ada));
        const AgentPhoneState state = client.model->agentPhoneState();
        QVERIFY(state.loaded);
        QVERIFY(state.configuration.ready);
        QCOMPARE(state.configuration.missing, QStringList{QStringLiteral("A")});
        QCOMPARE(state.agents.size(), 2);
        // A loaded state without a line is normal: the account has simply linked no number yet.
        QVERIFY(!state.line);
        const auto sent = client.phoneRequests();
        // Nothing here calls refreshAgentPhone(), so the single GET is the one that signing in
        // starts.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().method, QByteArray("GET"));
        QVERIFY(sent.first().body.isEmpty());
    }

    // The rows spell out the rule. A body must be JSON with an "ok", or it is unreadable whatever
    // the status. After that, success needs both a 2xx status and a true "ok". On failure the
    // reply's own error is used if it has one, else a fixed text.
    void replyRule_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("shown"); // agentPhoneError
        QTest::addColumn<QString>("completion"); // the mutation's failure text, unchanged

        const QString fixed = QStringLiteral("Agent phone service could not complete the request.");
        const QString unreadable = QStringLiteral("Kov AI could not read the agent phone service's reply.");
        QTest::newRow("200, ok false, an error")
            << 200 << QByteArray(R"({"ok":false,"error":"Line busy"})") << false << "Line busy"
            << "Line busy";
        // An error that is present but empty is taken at its word: the mutation fails, yet there
        // is no text to show. The next row leaves the error out and gets the fixed text.
        QTest::newRow("200, ok false, empty error") << 200 << QByteArray(R"({"ok":false,"error":""})") << false << ""
                                                    << "";
        QTest::newRow("200, ok false, no error") << 200 << QByteArray(R"({"ok":false})") << false << fixed << fixed;
        QTest::newRow("201, ok") << 201 << QByteArray(R"({"ok":true})") << true << ""
                                 << "";
        // The status outweighs the body: 400 is a failure even though "ok" is true.
        QTest::newRow("400, ok, an error")
            << 400 << QByteArray(R"({"ok":true,"error":"Bad number"})") << false << "Bad number"
            << "Bad number";
        QTest::newRow("400, ok, no error") << 400 << QByteArray(R"({"ok":true})") << false << fixed << fixed;
        // The match ignores case and outer white space, so "  not FOUND\n" counts as "not found".
        // Only the published text is replaced; the completion still gets the service's words,
        // spaces and line break included.
        QTest::newRow("404 not found, any case and spaces")
            << 404 << QByteArray(R"({"ok":false,"error":"  not FOUND\n"})") << false
            << "Phone setup needs the matching Kov AI backend update in this environment."
            << "  not FOUND\n";
        // The body is judged before the status, so this reads as unreadable and not as a refused
        // request.
        QTest::newRow("502, an HTML page")
            << 502 << QByteArray("<html><body>Bad gateway</body></html>") << false << unreadable << unreadable;
        // Without "ok" the error "x" is not used, although it could be read.
        QTest::newRow("200, no ok") << 200 << QByteArray(R"({"error":"x"})") << false << unreadable << unreadable;
        QTest::newRow("200, spaces around a text")
            << 200 << QByteArray(R"({"ok":false,"error":"  Try later.  "})") << false << "Try later."
            << "  Try later.  ";
    }

    void replyRule()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, succeeds);
        QFETCH(QString, shown);
        QFETCH(QString, completion);
        service->addAccount(ada, QStringLiteral("pw"), QStringLiteral("Ada"));
        PhoneClient client(*service);
        QVERIFY(client.signIn(ada));
        // Gives every row an old error to replace. In the 201 row it has to vanish, since shown is
        // empty there.
        client.model->setAgentPhoneError(QStringLiteral("Earlier failure"));
        // The empty method lets the script answer both the refresh and the routing change below.
        // It is set after signing in, so the load that comes with the session is not affected.
        service->script("", phonePath, ScriptedReply::json(status, body));

        // A refresh.
        client.model->refreshAgentPhone();
        QVERIFY(client.settled());
        QCOMPARE(client.model->agentPhoneError(), shown);

        // A mutation: the same published text; the completion keeps the service's own.
        Outcome outcome;
        AgentPhoneRoutingRequest routing;
        routing.label = QStringLiteral("Line");
        routing.agentId = QStringLiteral("main");
        client.model->updateAgentPhoneRouting(routing, outcome.completion());
        QVERIFY(QTest::qWaitFor([&] { return outcome.done; }, 10000));
        // Compares the presence of a failure, not its text, because one row fails with an empty
        // text.
        QCOMPARE(!outcome.failure.has_value(), succeeds);
        // On success there is no failure value to dereference.
        if (!succeeds)
            QCOMPARE(*outcome.failure, completion);
        QCOMPARE(client.model->agentPhoneError(), shown);
        QVERIFY(!client.model->isAgentPhoneActionInFlight());
    }

    // Every row starts from startingState(). Configuration, calls and agents change only if the
    // reply has them, while the warning is always taken from the reply and is cleared if absent.
    // The line follows the reply, even to its removal, but only when configuration or agents come
    // along.
    void merge_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("lineID"); // empty: no line
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("firstCall");
        QTest::addColumn<int>("agents");
        QTest::addColumn<QString>("warning");

        const QByteArray configuration = R"({"ready":true,"missing":[],"model":"new-model","provider":"p"})";
        const QByteArray newLine = QJsonDocument(lineJson(QStringLiteral("2"))).toJson(QJsonDocument::Compact);
        QTest::newRow("only ok") << QByteArray(R"({"ok":true})") << "1"
                                 << "old-model"
                                 << "call-old" << 1 << "";
        // Line "2" is in the reply, but neither configuration nor agents is, so line "1" stays.
        QTest::newRow("a line alone is ignored") << QByteArray(R"({"ok":true,"line":)" + newLine + "}") << "1"
                                                 << "old-model"
                                                 << "call-old" << 1 << "";
        QTest::newRow("configuration and a line")
            << QByteArray(R"({"ok":true,"configuration":)" + configuration + R"(,"line":)" + newLine + "}") << "2"
            << "new-model"
            << "call-old" << 1 << "";
        // Beside a configuration, a missing line means that the account has none, so line "1" is
        // dropped while calls and agents stay.
        QTest::newRow("configuration without a line removes it")
            << QByteArray(R"({"ok":true,"configuration":)" + configuration + "}") << ""
            << "new-model"
            << "call-old" << 1 << "";
        // An empty list is a value and not an omission: the one agent goes. Agents also make the
        // reply decide about the line, which it lacks.
        QTest::newRow("agents without a line removes it") << QByteArray(R"({"ok":true,"agents":[]})") << ""
                                                          << "old-model"
                                                          << "call-old" << 0 << "";
        // The empty list removes "call-old", and line "1" stays because calls say nothing about
        // the line.
        QTest::newRow("calls replace calls") << QByteArray(R"({"ok":true,"calls":[],"warning":"Slow"})") << "1"
                                             << "old-model"
                                             << "" << 1 << "Slow";
    }

    void merge()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, lineID);
        QFETCH(QString, model);
        QFETCH(QString, firstCall);
        QFETCH(int, agents);
        QFETCH(QString, warning);
        service->addAccount(ada, QStringLiteral("pw"), QStringLiteral("Ada"));
        PhoneClient client(*service);
        QVERIFY(client.signIn(ada));
        // Must follow signIn(), whose own load would otherwise be merged into this state.
        client.model->setAgentPhoneState(startingState());
        service->script("GET", phonePath, ScriptedReply::json(200, body));

        client.model->refreshAgentPhone();
        QVERIFY(client.settled());

        const AgentPhoneState state = client.model->agentPhoneState();
        QVERIFY(state.loaded);
        // A missing line, like a missing call below, reads as an empty string to match the empty
        // cells of the table.
        QCOMPARE(state.line ? state.line->id : QString(), lineID);
        QCOMPARE(state.configuration.model, model);
        QCOMPARE(state.calls.isEmpty() ? QString() : state.calls.first().id, firstCall);
        QCOMPARE(state.agents.size(), agents);
        QCOMPARE(state.warning, warning);
        QVERIFY(client.model->agentPhoneError().isEmpty());
    }

    void refreshSendsNothingWhileSignedOutOrBusy()
    {
        PhoneClient client(*service);
        // Waits for the launch check to end, so that the refresh is turned down for want of a
        // session and not because the session is still unknown.
        QVERIFY(QTest::qWaitFor(
            [&] { return client.model->workspaceSessionState().kind() == WorkspaceSessionState::SignedOut; }, 10000));
        client.model->setAgentPhoneError(QStringLiteral("Kept"));
        // Counts every change of the flag, so even a short rise and fall would be noticed.
        QSignalSpy flag(client.model.get(), &DesktopBrowserModel::isAgentPhoneActionInFlightChanged);
        client.model->refreshAgentPhone();
        QTest::qWait(100);
        QVERIFY(client.phoneRequests().isEmpty());
        QCOMPARE(flag.size(), 0);
        QCOMPARE(client.model->agentPhoneError(), QStringLiteral("Kept"));

        // Signed in, with a refresh outstanding: a second one sends nothing.
        service->addAccount(ada, QStringLiteral("pw"), QStringLiteral("Ada"));
        QVERIFY(client.signIn(ada));
        // Drops the GET made while signing in, so the count at the end covers the two refreshes
        // alone.
        service->clearRequests();
        // The delay keeps the first refresh open while the second is asked for.
        service->script("GET", phonePath,
                        ScriptedReply::json(200, R"({"ok":true})").delayed(std::chrono::milliseconds(300)));
        client.model->refreshAgentPhone();
        client.model->refreshAgentPhone();
        QVERIFY(client.settled());
        QCOMPARE(client.phoneRequests().size(), 1);
    }

    void aMutationClearsTheErrorAtOnceARefreshDoesNot()
    {
        service->addAccount(ada, QStringLiteral("pw"), QStringLiteral("Ada"));
        PhoneClient client(*service);
        QVERIFY(client.signIn(ada));
        // Answers every method with a failure. The delay leaves room to look at the model between
        // request and reply.
        service->script(
            "", phonePath,
            ScriptedReply::json(500, R"({"ok":false,"error":"Down"})").delayed(std::chrono::milliseconds(200)));
        client.model->setAgentPhoneError(QStringLiteral("Earlier"));
        client.model->refreshAgentPhone();
        // No event has been processed since the call, so the flag must rise inside
        // refreshAgentPhone() itself.
        QVERIFY(client.model->isAgentPhoneActionInFlight());
        // The old error stays up during a refresh, and only the reply replaces it.
        QCOMPARE(client.model->agentPhoneError(), QStringLiteral("Earlier"));
        QVERIFY(client.settled());
        QCOMPARE(client.model->agentPhoneError(), QStringLiteral("Down"));

        Outcome outcome;
        client.model->disconnectAgentPhone(outcome.completion());
        QVERIFY(client.model->isAgentPhoneActionInFlight());
        // Unlike the refresh, the mutation has removed "Down" before its reply can arrive. The
        // same text comes back with that reply.
        QVERIFY(client.model->agentPhoneError().isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return outcome.done; }, 10000));
        QCOMPARE(client.model->agentPhoneError(), QStringLiteral("Down"));
    }

    void signedOutMutationsFailAtOnce()
    {
        PhoneClient client(*service);
        QVERIFY(QTest::qWaitFor(
            [&] { return client.model->workspaceSessionState().kind() == WorkspaceSessionState::SignedOut; }, 10000));
        client.model->setAgentPhoneError(QStringLiteral("Kept"));
        Outcome link;
        client.model->connectAgentPhone(acceptedLink(), link.completion());
        // There is no wait before this check: the completion has to run before connectAgentPhone()
        // returns.
        QVERIFY(link.done);
        QCOMPARE(link.failure, std::optional<QString>(QStringLiteral("Sign in to manage an agent phone number.")));
        Outcome call;
        client.model->placeAgentPhoneCall({QStringLiteral("+1"), QStringLiteral("x")}, call.completion());
        QVERIFY(call.done && call.failure);
        // The refusal goes to the completion alone; the published error is left as it was.
        QCOMPARE(client.model->agentPhoneError(), QStringLiteral("Kept"));
        QVERIFY(!client.model->isAgentPhoneActionInFlight());
        QTest::qWait(50);
        QVERIFY(client.phoneRequests().isEmpty());
    }

    // Link, edit, call and disconnect against the stand-in's line, with the bodies sent.
    void aLineFromLinkToDisconnect()
    {
        service->addAccount(ada, QStringLiteral("pw"), QStringLiteral("Ada"));
        PhoneClient client(*service);
        QVERIFY(client.signIn(ada));
        // Makes the link request the first one recorded, which the checks on first() below depend
        // on.
        service->clearRequests();
        const AgentPhoneLinkRequest request = acceptedLink();

        Outcome link;
        client.model->connectAgentPhone(request, link.completion());
        QVERIFY(QTest::qWaitFor([&] { return link.done; }, 10000));
        QVERIFY(!link.failure);
        QVERIFY(client.model->agentPhoneState().line);
        QCOMPARE(client.model->agentPhoneState().line->phoneNumber, QStringLiteral("+14155550101"));
        QCOMPARE(client.model->agentPhoneState().line->allowedInboundCallers.size(), 2);
        QCOMPARE(client.phoneRequests().first().body, request.toJson());
        QCOMPARE(client.phoneRequests().first().header("Content-Type"), QByteArray("application/json"));
        // The token went out once, in that body, and nothing came back with it.
        QVERIFY(!QJsonDocument(*service->phone().account(ada).line).toJson().contains(request.authToken.toUtf8()));

        Outcome routing;
        AgentPhoneRoutingRequest change;
        change.label = QStringLiteral("Front line");
        change.agentId = QStringLiteral("front-desk");
        change.inboundEnabled = false;
        change.allowedInboundCallers = {QStringLiteral("+14155550102")};
        client.model->updateAgentPhoneRouting(change, routing.completion());
        QVERIFY(QTest::qWaitFor([&] { return routing.done; }, 10000));
        QVERIFY(!routing.failure);
        // The change names the agent by id only, so "Front desk" must have come from the reply.
        QCOMPARE(client.model->agentPhoneState().line->agentName, QStringLiteral("Front desk"));
        QCOMPARE(client.model->agentPhoneState().line->label, QStringLiteral("Front line"));

        Outcome call;
        client.model->placeAgentPhoneCall({QStringLiteral("+14155550199"), QStringLiteral("Confirm Friday")},
                                          call.completion());
        QVERIFY(QTest::qWaitFor([&] { return call.done; }, 10000));
        QVERIFY(!call.failure);
        QCOMPARE(client.model->agentPhoneState().calls.size(), 1);
        QCOMPARE(client.model->agentPhoneState().calls.first().remoteNumber, QStringLiteral("+14155550199"));
        QVERIFY(client.model->agentPhoneState().line); // a reply without configuration keeps the line
        const auto sentCall = service->requests(QStringLiteral("/api/account/phone/calls"));
        QCOMPARE(sentCall.size(), 1);
        // The bytes are compared exactly. "to" stands before "purpose", which is not the sorted
        // order in which a QJsonObject would write its keys.
        const QByteArray callBody = "{\"to\":\"+14155550199\",\"purpose\":\"Confirm Friday\"}";
        QCOMPARE(sentCall.first().body, callBody);

        Outcome disconnect;
        client.model->disconnectAgentPhone(disconnect.completion());
        QVERIFY(QTest::qWaitFor([&] { return disconnect.done; }, 10000));
        QVERIFY(!disconnect.failure);
        QVERIFY(!client.model->agentPhoneState().line);
        // phoneRequests() lists the phone path first and the calls path after it, not in order of
        // time. The one call is therefore last and the disconnect just before it: with one request
        // each for link, change, disconnect and call, that is index 2 of 4.
        const Standin::RecordedRequest last = client.phoneRequests().at(client.phoneRequests().size() - 2);
        QCOMPARE(last.method, QByteArray("DELETE"));
        // The DELETE carries an empty JSON object and its content type, whereas a refresh has no
        // body at all.
        QCOMPARE(last.body, QByteArray("{}"));
        QCOMPARE(last.header("Content-Type"), QByteArray("application/json"));
    }

    void theStandInRefusesWhatTheServiceWould_data()
    {
        // Each row differs in one value from "AC1", 32, "+1" and true. For the token, 31
        // characters are too few, while the 32 of acceptedLink(), 4 for "tok-" and 28 more, are
        // accepted.
        QTest::addColumn<QString>("sid");
        QTest::addColumn<int>("tokenLength");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("ready");
        QTest::newRow("SID") << "XX1" << 32 << "+1" << true;
        QTest::newRow("token") << "AC1" << 31 << "+1" << true;
        QTest::newRow("number") << "AC1" << 32 << "1" << true;
        QTest::newRow("not ready") << "AC1" << 32 << "+1" << false;
    }
    void theStandInRefusesWhatTheServiceWould()
    {
        QFETCH(QString, sid);
        QFETCH(int, tokenLength);
        QFETCH(QString, number);
        QFETCH(bool, ready);
        service->addAccount(ada, QStringLiteral("pw"), QStringLiteral("Ada"));
        // Set before signing in, so the client already loads the account in this condition.
        service->phone().account(ada).ready = ready;
        PhoneClient client(*service);
        QVERIFY(client.signIn(ada));
        AgentPhoneLinkRequest request = acceptedLink();
        request.accountSid = sid;
        request.authToken = QString(tokenLength, QLatin1Char('t'));
        request.phoneNumber = number;
        Outcome link;
        client.model->connectAgentPhone(request, link.completion());
        QVERIFY(QTest::qWaitFor([&] { return link.done; }, 10000));
        // Only the fact of a refusal is checked, not its text, so a row does not prove which
        // condition caused it.
        QVERIFY(link.failure);
        QVERIFY(!client.model->agentPhoneState().line);
        QVERIFY(!client.model->agentPhoneError().isEmpty());
    }

    void notFoundModeShowsTheBackendText()
    {
        service->addAccount(ada, QStringLiteral("pw"), QStringLiteral("Ada"));
        service->phone().account(ada).notFound = true;
        PhoneClient client(*service);
        // Succeeds although the phone load fails, because signIn() waits for that load to end and
        // not for it to work.
        QVERIFY(client.signIn(ada));
        QCOMPARE(client.model->agentPhoneError(),
                 QStringLiteral("Phone setup needs the matching Kov AI backend update in this environment."));
        Outcome link;
        client.model->connectAgentPhone(acceptedLink(), link.completion());
        QVERIFY(QTest::qWaitFor([&] { return link.done; }, 10000));
        // The completion gets the service's own text, while the published error above is the
        // longer one about the backend.
        QCOMPARE(link.failure, std::optional<QString>(QStringLiteral("Not found")));
    }

    // Account A has a line; B's first refresh fails. Nothing of A may show for B.
    void anotherAccountNeverSeesThePreviousLine()
    {
        const QString bob = QStringLiteral("bob@example.com");
        service->addAccount(ada, QStringLiteral("pw"), QStringLiteral("Ada"));
        service->addAccount(bob, QStringLiteral("pw"), QStringLiteral("Bob"));
        PhoneClient client(*service);
        QVERIFY(client.signIn(ada));
        Outcome link;
        client.model->connectAgentPhone(acceptedLink(), link.completion());
        QVERIFY(QTest::qWaitFor([&] { return link.done; }, 10000));
        QVERIFY(client.model->agentPhoneState().line);
        // Set after the link, so that both a line and an error of Ada's are there to leak.
        client.model->setAgentPhoneError(QStringLiteral("Ada's error"));

        // A refresh of Ada's that will never answer, then the switch.
        service->script("GET", phonePath, ScriptedReply::hang(), 1);
        // The scripted hang, with its count of 1, leaves this refresh open, and it is still open
        // when Bob signs in.
        client.model->refreshAgentPhone();
        QVERIFY(client.model->isAgentPhoneActionInFlight());
        // Bob's load gets a page that is not JSON, so no reply can overwrite what Ada left. Only
        // the change of account can clear it.
        service->script("GET", phonePath, ScriptedReply::html(500, "<html>Oops</html>"));
        // From the moment Bob's session is announced, nothing the model publishes is Ada's.
        bool announced = false;
        // Stays true once set, so a leak that lasts for a single signal still fails the test.
        bool leaked = false;
        // Runs inside the model's signals, because a look at the end would miss values of Ada's
        // that were published for a moment and then replaced.
        const auto watch = [&] {
            const WorkspaceSessionState session = client.model->workspaceSessionState();
            announced = announced || (session.isAuthenticated() && session.identity().email == bob);
            if (announced)
                leaked = leaked || client.model->agentPhoneState().line.has_value()
                    || client.model->agentPhoneError() == QStringLiteral("Ada's error");
        };
        QObject::connect(client.model.get(), &DesktopBrowserModel::workspaceSessionStateChanged, watch);
        // State changes before the announcement are ignored: Ada's line may still show until then.
        // The error handler below does the same.
        QObject::connect(client.model.get(), &DesktopBrowserModel::agentPhoneStateChanged, [&] {
            if (announced)
                watch();
        });
        QObject::connect(client.model.get(), &DesktopBrowserModel::agentPhoneErrorChanged, [&] {
            if (announced)
                watch();
        });
        // signIn() first waits for the session check only, not for a phone action, so Ada's
        // hanging refresh does not hold up the switch.
        QVERIFY(client.signIn(bob));

        const AgentPhoneState state = client.model->agentPhoneState();
        // Compares the whole state, so Ada's calls, agents and configuration must be gone as well
        // as her line.
        QCOMPARE(state, AgentPhoneState::unavailable());
        // Ada's refresh never got an answer, so the flag can be down only if the switch let go of
        // that request.
        QVERIFY(!client.model->isAgentPhoneActionInFlight());
        QCOMPARE(client.model->agentPhoneError(),
                 QStringLiteral("Kov AI could not read the agent phone service's reply."));
        QVERIFY(!leaked);
    }

    // The Auth Token travels in the link body alone: no log line carries it, even when the
    // reply cannot be read.
    void theTokenIsNeverLogged()
    {
        // The message handler is a plain function pointer, so its lambda can capture nothing and
        // needs a static list to write to.
        static QStringList lines;
        lines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) { lines.append(message); });
        service->addAccount(ada, QStringLiteral("pw"), QStringLiteral("Ada"));
        {
            // The inner scope destroys the client while the handler is still in place, so messages
            // from its teardown are collected too.
            PhoneClient client(*service);
            QVERIFY(client.signIn(ada));
            // "ok" is a string here and not a boolean, so the link fails on a reply that even has
            // a field named after the token.
            service->script("POST", phonePath, ScriptedReply::json(200, R"({"ok":"yes","authToken":1})"));
            Outcome link;
            client.model->connectAgentPhone(acceptedLink(), link.completion());
            QVERIFY(QTest::qWaitFor([&] { return link.done; }, 10000));
            QVERIFY(link.failure);
        }
        // Put back before the checks, so that their own output takes the usual way.
        qInstallMessageHandler(previous);
        // Without a single collected line the loop below would pass and prove nothing.
        QVERIFY(!lines.isEmpty());
        // acceptedLink() builds the same token on every call, so this looks for the very text that
        // was sent.
        for (const QString &line : std::as_const(lines))
            QVERIFY2(!line.contains(acceptedLink().authToken), qPrintable(line));
    }
};

KOV_TEST_MAIN(TestPhoneRequests)
#include "tst_phonerequests.moc"
