// The host's hooks into the rooms: which room claims an address, what no room claims, a
// session change reaching every listener, and the routes the rooms open for the host.

#include "connectors/connectorhooks.h"
#include "foundation/torvanesettings.h"
#include "host/desktopbrowsermodel.h"
#include "host/roomhooks.h"
#include "support/fakeplatform.h"
#include "support/fakewebview.h"
#include "support/testmain.h"

namespace {

struct Fixture
{
    explicit Fixture(QObject *owner)
    {
        settings = TestSupport::freshSharedSettings(owner);
        // Built in the body after the settings are assigned, because the collaborators copy that
        // pointer and would otherwise carry its null default.
        model = std::make_unique<DesktopBrowserModel>(
            DesktopBrowserModel::Collaborators{settings, &views, &launcher, &microphone});
    }
    TorvaneSettings *settings = nullptr;
    FakeWebViewFactory views;
    FakeDesktopLauncher launcher;
    FakeMicrophoneAuthorization microphone;
    // Declared last so that it is destroyed first: the model was given the addresses of the three
    // fakes above, which must still exist while it is torn down.
    std::unique_ptr<DesktopBrowserModel> model;
};

// Claims the addresses on one host, and writes down what it hears.
class RecordingHook final : public NavigationHook
{
public:
    // The host serves both as the address to match and as the prefix of each log line, so two
    // hooks on the same host write identical lines and can be told apart only by pointer.
    RecordingHook(QString host, QStringList *log)
        : m_host(std::move(host))
        , m_log(log)
    { }
    // Compares the whole host and ignores the request's view and frame flags. When a test sees a
    // subframe or the main view turned away, the refusal therefore comes from the registry and not
    // from this hook.
    bool claims(const NavigationRequest &request) const override { return request.url.host() == m_host; }
    void handle(const NavigationRequest &request) override { m_log->append(m_host + ":" + request.url.path()); }
    void mainViewDidFinish() override { m_log->append(m_host + ":finished"); }
    // Lets its own host through in the main view.
    bool letsMainFrameThrough(const WebNavigationAction &action) override
    {
        // Logged before the answer is worked out, so a hook that refuses still leaves proof that
        // it was asked.
        m_log->append(m_host + ":asked");
        return action.url.host() == m_host;
    }

private:
    QString m_host;
    QStringList *m_log;
};

class RecordingListener final : public SessionListener
{
public:
    RecordingListener(QString name, QStringList *log)
        : m_name(std::move(name))
        , m_log(log)
    { }
    void sessionDidChange(const SessionChange &change) override
    {
        // The kinds are written as their enum numbers, giving lines of the form
        // name:previous>current:account, or with "same" at the end when the account did not
        // change. Expected strings must be built from the same numbers.
        m_log->append(QStringLiteral("%1:%2>%3:%4")
                          .arg(m_name)
                          .arg(int(change.previous.kind()))
                          .arg(int(change.current.kind()))
                          .arg(change.changesAccount ? QStringLiteral("account") : QStringLiteral("same")));
    }
    void accountStateDidReset(const WorkspaceSessionState &state) override
    {
        m_log->append(QStringLiteral("%1:reset:%2").arg(m_name).arg(int(state.kind())));
    }

private:
    QString m_name;
    QStringList *m_log;
};

class RecordingOpener final : public RouteOpener
{
public:
    RecordingOpener(QString name, QStringList *log)
        : m_name(std::move(name))
        , m_log(log)
    { }
    void openRoute(const TorvaneRoute &route) override { m_log->append(m_name + ":open:" + route.telemetryName()); }
    // Ignores which route it is given and reports success every time, so the log line is the only
    // evidence of the call.
    bool reloadRoute(const TorvaneRoute &) override
    {
        m_log->append(m_name + ":reload");
        return true;
    }
    // An empty optional means that the next surface has no route, and it is logged as "page".
    // Moving to the agent route gives "chat:leaving-for:agent" for the opener named chat.
    void surfaceWillChange(const std::optional<TorvaneRoute> &next) override
    {
        m_log->append(m_name + ":leaving-for:" + (next ? next->telemetryName() : QStringLiteral("page")));
    }

private:
    QString m_name;
    QStringList *m_log;
};

WorkspaceSessionState account(const QString &id)
{
    WorkspaceIdentity identity;
    identity.id = id;
    identity.email = id + QStringLiteral("@example.com");
    return WorkspaceSessionState::authenticated(identity);
}

// Lets the data tables carry session states as plain strings. Any string other than the three
// reserved names becomes an account id, so a misspelled state name would quietly sign somebody in.
WorkspaceSessionState sessionState(const QString &name)
{
    if (name == QLatin1String("signedOut"))
        return WorkspaceSessionState::signedOut();
    if (name == QLatin1String("unavailable"))
        return WorkspaceSessionState::unavailable(QStringLiteral("down"));
    if (name == QLatin1String("checking"))
        return WorkspaceSessionState::checking();
    return account(name);
}

} // namespace

// Qt Test runs each slot once per row of the slot with the same name plus _data, or once if there
// is none. The tests build their own registry or fixture, so no hook carries over from one row to
// the next.
class TestRoomHooks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The registry's own rule: the first hook in registration order that claims an address
    // from the main frame of a view other than the main one.
    void theFirstClaimingHookTakesTheAddress_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("mainView");
        QTest::addColumn<bool>("mainFrame");
        // A key into the table of hook pointers built by the test, not always a host. An empty
        // string stands for no claimant.
        QTest::addColumn<QString>("claimant");

        QTest::newRow("first room's host") << QUrl("https://one.example/a") << false << true << "one.example";
        QTest::newRow("second room's host") << QUrl("https://two.example/b") << false << true << "two.example";
        QTest::newRow("both claim: the earlier wins")
            << QUrl("https://both.example/c") << false << true << "first-both";
        QTest::newRow("nobody's") << QUrl("https://elsewhere.example/") << false << true << "";
        // This row and the next repeat the first row's address and flip one flag each, so the flag
        // alone must account for the missing claimant.
        QTest::newRow("from a subframe") << QUrl("https://one.example/a") << false << false << "";
        QTest::newRow("in the main view") << QUrl("https://one.example/a") << true << true << "";
        QTest::newRow("empty") << QUrl() << false << true << "";
    }
    void theFirstClaimingHookTakesTheAddress()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, mainView);
        QFETCH(bool, mainFrame);
        QFETCH(QString, claimant);

        // Declared ahead of the registry so that it is destroyed after the hooks, which keep its
        // address.
        QStringList log;
        RoomHooks hooks;
        // The registry takes ownership, and the returned raw pointer is kept as the hook's
        // identity for the comparison and the removal below.
        NavigationHook *one = hooks.addNavigationHook(std::make_unique<RecordingHook>("one.example", &log));
        NavigationHook *firstBoth = hooks.addNavigationHook(std::make_unique<RecordingHook>("both.example", &log));
        NavigationHook *two = hooks.addNavigationHook(std::make_unique<RecordingHook>("two.example", &log));
        // The returned pointer is dropped on purpose of the lookup: if the registry preferred this
        // later hook for both.example, the result would match no entry in the table and the
        // comparison would fail.
        hooks.addNavigationHook(std::make_unique<RecordingHook>("both.example", &log));
        const QHash<QString, NavigationHook *> named{
            {"one.example", one}, {"two.example", two}, {"first-both", firstBoth}};

        // A claimant missing from the table turns into a null pointer, which is how the rows with
        // an empty name expect that nobody claims the address.
        QCOMPARE(hooks.claimant({url, mainView, mainFrame}), named.value(claimant, nullptr));
        // A hook taken out claims nothing more.
        hooks.removeNavigationHook(one);
        // The second call passes a hook that is no longer registered, so removal has to tolerate
        // an unknown pointer.
        hooks.removeNavigationHook(one);
        // No other hook matches one.example, so once that hook is gone the same request must find
        // nobody.
        if (claimant == QLatin1String("one.example"))
            QCOMPARE(hooks.claimant({url, mainView, mainFrame}), nullptr);
    }

    // A main-frame navigation of the main view reaches every hook, even after one let it
    // through: a hook may spend a one-shot permission on it.
    void everyHookHearsTheMainViewsNavigation()
    {
        QStringList log;
        RoomHooks hooks;
        hooks.addNavigationHook(std::make_unique<RecordingHook>("one.example", &log));
        hooks.addNavigationHook(std::make_unique<RecordingHook>("two.example", &log));
        WebNavigationAction action;
        action.url = QUrl(QStringLiteral("https://one.example/"));
        // The first hook already answers yes, so stopping at the first consent would give the same
        // result. Only the log tells the difference, since it would then lack the line from
        // two.example.
        QVERIFY(hooks.letsMainFrameThrough(action));
        QCOMPARE(log, (QStringList{"one.example:asked", "two.example:asked"}));
        action.url = QUrl(QStringLiteral("https://three.example/"));
        // Neither hook matches three.example, and with no consent from any of them the combined
        // answer is false.
        QVERIFY(!hooks.letsMainFrameThrough(action));
    }

    // The rooms' real claims on a model as the application builds it: only the connectors
    // room claims anything, and only its trusted callback page.
    void whichRoomClaimsAnAddress_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("mainView");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<bool>("connectors");

        // The rows below vary one thing at a time against this address: the frame, the view, the
        // site, the form of the connector value, or the whole query.
        const QUrl callback("https://app.kov.ai/agent.html?surface=connectors&connector=slack");
        QTest::newRow("callback in a tab") << callback << false << true << true;
        QTest::newRow("callback in a tab's frame") << callback << false << false << false;
        QTest::newRow("callback in the main view") << callback << true << true << false;
        QTest::newRow("callback on another site")
            << QUrl("https://example.com/agent.html?surface=connectors&connector=slack") << false << true << false;
        QTest::newRow("callback with an odd slug")
            << QUrl("https://app.kov.ai/agent.html?surface=connectors&connector=sl-ack") << false << true << false;
        QTest::newRow("the agent page") << QUrl("https://app.kov.ai/agent.html") << false << true << false;
        QTest::newRow("a web page") << QUrl("https://example.com/") << false << true << false;
    }
    void whichRoomClaimsAnAddress()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, mainView);
        QFETCH(bool, mainFrame);
        QFETCH(bool, connectors);

        Fixture f(this);
        // Checked before the callback hook is installed, to show that the freshly built model
        // claims none of these addresses. Whatever is claimed afterwards must come from the hook
        // added next.
        QCOMPARE(f.model->roomHooks().claimant({url, mainView, mainFrame}), nullptr);
        NavigationHook *callback = installConnectorCallback(*f.model, nullptr);
        QCOMPARE(f.model->roomHooks().claimant({url, mainView, mainFrame}), connectors ? callback : nullptr);
    }

    // A reset of the page's account state reaches every listener, in order, with its state.
    void anAccountResetReachesEveryListener()
    {
        QStringList log;
        RoomHooks hooks;
        for (const char *name : {"first", "second"})
            hooks.addSessionListener(std::make_unique<RecordingListener>(name, &log));
        hooks.accountStateDidReset(WorkspaceSessionState::signedOut());
        const int signedOut = int(WorkspaceSessionState::SignedOut);
        // Comparing the whole list proves the order and also that each listener was told exactly
        // once.
        QCOMPARE(log,
                 (QStringList{QStringLiteral("first:reset:%1").arg(signedOut),
                              QStringLiteral("second:reset:%1").arg(signedOut)}));
    }

    void aSessionChangeReachesEveryListener_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("changesAccount");

        QTest::newRow("sign-in") << "signedOut"
                                 << "ada" << true;
        QTest::newRow("launch check signs in") << "checking"
                                               << "ada" << true;
        QTest::newRow("another account") << "ada"
                                         << "bob" << true;
        QTest::newRow("sign-out") << "ada"
                                  << "signedOut" << true;
        // Losing the account counts as a change of account even though the user did not sign out.
        QTest::newRow("the service goes away") << "ada"
                                               << "unavailable" << true;
        // The kind of state changes but there is no account on either side, so listeners are still
        // told, with the flag false.
        QTest::newRow("checking while signed out") << "signedOut"
                                                   << "checking" << false;
    }
    void aSessionChangeReachesEveryListener()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, changesAccount);

        Fixture f(this);
        // The starting state is set before the recorders are added, so that this first transition
        // stays out of the log.
        f.model->setWorkspaceSessionState(sessionState(from));
        QStringList log;
        for (const char *name : {"first", "second", "third"})
            f.model->roomHooks().addSessionListener(std::make_unique<RecordingListener>(name, &log));
        // The rooms drop their data before any view hears of the change.
        QStringList heardBeforeViews;
        // The lambda runs during the call that emits the signal and copies the log as it stands at
        // that moment. If the signal came before the listeners were told, the copy would be
        // missing their lines.
        connect(f.model.get(), &DesktopBrowserModel::workspaceSessionStateChanged, this,
                [&] { heardBeforeViews = log; });

        f.model->setWorkspaceSessionState(sessionState(to));
        const QString change = QStringLiteral("%1>%2:%3")
                                   .arg(int(sessionState(from).kind()))
                                   .arg(int(sessionState(to).kind()))
                                   .arg(changesAccount ? "account" : "same");
        const QStringList expected{"first:" + change, "second:" + change, "third:" + change};
        QCOMPARE(log, expected);
        QCOMPARE(heardBeforeViews, expected);

        // The same state again is no change at all.
        f.model->setWorkspaceSessionState(sessionState(to));
        // Still one line per listener from the first transition. A repeated notification would
        // have brought the count to six.
        QCOMPARE(log.size(), 3);
    }

    // The phone room's listener: a change of account forgets the line at once.
    void aChangeOfAccountForgetsThePhoneLine()
    {
        Fixture f(this);
        f.model->setWorkspaceSessionState(account("ada"));
        AgentPhoneState loaded;
        loaded.loaded = true;
        f.model->setAgentPhoneState(loaded);
        f.model->setAgentPhoneError(QStringLiteral("The number is busy."));
        // The same account under a new name is no change of account.
        WorkspaceSessionState renamed = account("ada");
        // Copies the identity and alters only the name, so the new state differs from the old one
        // while the id and email stay the same.
        WorkspaceIdentity identity = renamed.identity();
        identity.name = QStringLiteral("Ada Lovelace");
        f.model->setWorkspaceSessionState(WorkspaceSessionState::authenticated(identity));
        QCOMPARE(f.model->agentPhoneError(), QStringLiteral("The number is busy."));
        QCOMPARE(f.model->agentPhoneState(), loaded);
        f.model->setWorkspaceSessionState(account("bob"));
        // Read straight after the session change without running an event loop, so the phone state
        // and its error must both be cleared within that call.
        QCOMPARE(f.model->agentPhoneState(), AgentPhoneState::unavailable());
        QCOMPARE(f.model->agentPhoneError(), QString());
    }

    // Every route with a page is opened by its room; the native screens by the host.
    void eachPageRouteHasItsRoomsOpener_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("opened");
        // The rows come from the enum itself, so a newly added kind is tested without further
        // work. It is expected to have no opener until it is listed among the page routes.
        const QMetaEnum kinds = QMetaEnum::fromType<TorvaneRoute::Kind>();
        const QList<int> pageRoutes{TorvaneRoute::Agent, TorvaneRoute::Voice, TorvaneRoute::BrowserWorkspace,
                                    TorvaneRoute::PackWorkspace};
        for (int i = 0; i < kinds.keyCount(); ++i)
            QTest::newRow(kinds.key(i)) << kinds.value(i) << pageRoutes.contains(kinds.value(i));
    }
    void eachPageRouteHasItsRoomsOpener()
    {
        QFETCH(int, kind);
        QFETCH(bool, opened);
        Fixture f(this);
        QCOMPARE(f.model->roomHooks().routeOpener(TorvaneRoute::Kind(kind)) != nullptr, opened);
        // Ties the two facts together: a kind with an opener has an empty native address, and a
        // kind without one must have an address for the host to show.
        QCOMPARE(TorvaneRoute(TorvaneRoute::Kind(kind)).nativeAddress().isEmpty(), opened);
    }

    // The host hands a route, its reload and every change of surface to the openers.
    void theHostGoesThroughTheOpeners()
    {
        Fixture f(this);
        QStringList log;
        // A freshly built model already has openers for both of these kinds. The load below
        // expects the one added here to be called for the agent route.
        f.model->roomHooks().addRouteOpener(TorvaneRoute::Agent, std::make_unique<RecordingOpener>("chat", &log));
        f.model->roomHooks().addRouteOpener(TorvaneRoute::Voice, std::make_unique<RecordingOpener>("voice", &log));
        // Only the two recording openers are left besides the rooms' others; keep what they hear.
        const auto heard = [&log](const QString &prefix) {
            QStringList out;
            for (const QString &line : std::as_const(log)) {
                if (line.startsWith(prefix))
                    out.append(line);
            }
            return out;
        };

        f.model->load(TorvaneRoute::agent());
        // The warning about the coming surface must arrive before the route is opened, and the
        // opener of the target route receives it too.
        QCOMPARE(heard("chat"), QStringList({"chat:leaving-for:agent", "chat:open:agent"}));
        QCOMPARE(f.model->activeRoute(), TorvaneRoute::agent());
        log.clear();
        f.model->reload();
        // The unfiltered log is compared here, so the reload must reach the active route's opener
        // and leave the voice one untouched.
        QCOMPARE(log, QStringList{"chat:reload"});
        log.clear();
        f.model->load(TorvaneRoute::home());
        // Home has no opener, so there is a warning but no open line, and the voice opener is
        // warned although its route was not showing.
        QCOMPARE(heard("chat"), QStringList{"chat:leaving-for:home"});
        QCOMPARE(heard("voice"), QStringList{"voice:leaving-for:home"});
        QCOMPARE(f.model->currentURLString(), TorvaneRoute::home().nativeAddress());
        log.clear();
        f.model->load(QUrl("https://app.kov.ai/pricing.html"));
        // This load is given a plain address rather than a route, so the openers receive an empty
        // optional, logged as "page".
        QCOMPARE(heard("chat"), QStringList{"chat:leaving-for:page"});
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in this source file
// and not in a header.
KOV_TEST_MAIN(TestRoomHooks)
#include "tst_roomhooks.moc"
