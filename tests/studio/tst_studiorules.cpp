/*
 * Checks the StudioRules functions that decide what the studio window and home dashboard show,
 * from column widths and search results to menus, greetings and hand-off addresses. A slot ending
 * in _data fills a table, and Qt Test then runs the slot of the same name without that suffix once
 * per row, fetching the columns by name and comparing the rule's result with the expected one.
 * Slots without a table build their inputs inline. The helpers in the anonymous namespace fill in
 * fixed session, thread, request and approval values, so a test spells out just the fields it
 * cares about. The slots share no state, so they can run in any order or alone.
 */
#include "foundation/torvanetheme.h"
#include "studio/studiorules.h"
#include "support/testmain.h"

#include <cmath>
#include <limits>

namespace {

// Builds an authenticated session with a fixed id and provider. Passing empty strings for the name
// or e-mail lets the greeting tests reach their fallbacks; leaving the e-mail out gives the
// address that the footer and menu tests expect.
WorkspaceSessionState signedIn(const QString &name, const QString &email = QStringLiteral("ada@example.com"))
{
    WorkspaceIdentity identity;
    identity.id = QStringLiteral("user-1");
    identity.name = name;
    identity.email = email;
    identity.authProvider = QStringLiteral("email");
    return WorkspaceSessionState::authenticated(identity);
}

// The preview is stored as given, markup included, because turning it into plain text is the job
// of the rule under test.
DesktopConversationThread savedThread(const QString &id, const QString &title, const QString &preview, int count = 0)
{
    DesktopConversationThread t;
    t.id = id;
    t.title = title;
    t.preview = preview;
    t.messageCount = count;
    return t;
}

// The title doubles as the id, so give requests in one list different titles. The fixed summary
// matters too: the continue prompt test expects its text word for word.
RequestItem request(const QString &title, RequestStatus status, double progress = 0)
{
    RequestItem r;
    r.id = title;
    r.title = title;
    r.agent = QStringLiteral("Ads");
    r.summary = QStringLiteral("Two drafts ready");
    r.status = status;
    r.progress = progress;
    return r;
}

// Approvals made here share one id and differ only in state, which is enough for counting the
// waiting ones but not for telling two of them apart.
ApprovalItem approval(ApprovalState state)
{
    ApprovalItem a;
    a.id = QStringLiteral("a");
    a.state = state;
    return a;
}

// Reduces sidebar items to their titles in list order, so one comparison checks both which items
// passed the filter and that their order was kept.
QStringList titlesOf(const QList<StudioRules::SidebarItem> &items)
{
    QStringList titles;
    for (const auto &item : items)
        titles.append(item.title);
    return titles;
}

} // namespace

// The Studio surface's and the home dashboard's decisions, without views.
class TestStudioRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows sit in pairs one unit apart around each threshold. With the sidebar the inspector
    // needs 1180, and the flat variant needs 8 less, 1172, just as its sidebar is 8 narrower (224
    // instead of 232). Without the sidebar 947 is enough, which is 233 less: the 232 of the column
    // and one more.
    void inspectorFollowsWidthRouteAndSetting_data()
    {
        // Values streamed into a row fill the columns in the order declared here, and their types
        // must match the declared ones exactly, so adding a column means extending every row at
        // the same position.
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("flat");
        QTest::addColumn<bool>("sidebar");
        QTest::addColumn<int>("route");
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("messaging");
        QTest::addColumn<bool>("shown");
        // Held as int because the route column is an int; streaming the enum value itself would be
        // a type mismatch that Qt Test rejects when the row is built. The rows below that name a
        // route directly cast it for the same reason.
        const int agent = TorvaneRoute::Agent;
        const int browser = TorvaneRoute::BrowserWorkspace;
        QTest::newRow("1179 one short") << 1179.0 << false << true << agent << true << false << false;
        QTest::newRow("1180 fits") << 1180.0 << false << true << agent << true << false << true;
        QTest::newRow("flat 1171 one short") << 1171.0 << true << true << agent << true << false << false;
        QTest::newRow("flat 1172 fits") << 1172.0 << true << true << agent << true << false << true;
        QTest::newRow("no sidebar 946") << 946.0 << false << false << browser << true << false << false;
        QTest::newRow("no sidebar 947") << 947.0 << false << false << browser << true << false << true;
        // From here on the width is ample, so the result depends on something else: the setting,
        // an open messaging sheet, or a route that has no inspector.
        QTest::newRow("wide, setting off") << 2000.0 << false << true << agent << false << false << false;
        QTest::newRow("wide, messaging sheet") << 2000.0 << false << true << agent << true << true << false;
        QTest::newRow("wide home") << 2000.0 << false << true << int(TorvaneRoute::Home) << true << false << false;
        QTest::newRow("wide voice") << 2000.0 << false << true << int(TorvaneRoute::Voice) << true << false << false;
        QTest::newRow("wide connectors") << 2000.0 << false << true << int(TorvaneRoute::Connectors) << true << false
                                         << false;
        QTest::newRow("wide pack workspace")
            << 2000.0 << false << true << int(TorvaneRoute::PackWorkspace) << true << false << false;
        // Ordered comparisons with NaN are false, so a rule of the form width >= minimum hides the
        // inspector here, while a negated width < minimum would show it. Keep that in mind when
        // rewriting the condition.
        QTest::newRow("not a number") << std::nan("") << false << true << agent << true << false << false;
    }

    void inspectorFollowsWidthRouteAndSetting()
    {
        QFETCH(double, width);
        QFETCH(bool, flat);
        QFETCH(bool, sidebar);
        QFETCH(int, route);
        QFETCH(bool, setting);
        QFETCH(bool, messaging);
        QFETCH(bool, shown);
        // A pack workspace route carries a pack id that the int column cannot hold, so it is built
        // through its factory with a placeholder id; the other kinds are made from the bare value.
        const TorvaneRoute r = route == TorvaneRoute::PackWorkspace ? TorvaneRoute::packWorkspace(QStringLiteral("x"))
                                                                    : TorvaneRoute(TorvaneRoute::Kind(route));
        QCOMPARE(StudioRules::shouldShowInspector(setting, r, messaging, sidebar, flat, width), shown);
    }

    // The two columns widen at different points. The sidebar gains 14 at 1340 (232 to 246, or 224
    // to 238 when flat), and the inspector grows at 1420, from 326 to 350, or to 344 when flat.
    // The rows at 1339 and 1419 pin the last width before each step.
    void columnWidthsStepAtTheirThresholds_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("flat");
        QTest::addColumn<int>("sidebar");
        QTest::addColumn<int>("inspector");
        QTest::newRow("1339") << 1339.0 << false << 232 << 326;
        QTest::newRow("1339 flat") << 1339.0 << true << 224 << 326;
        QTest::newRow("1340") << 1340.0 << false << 246 << 326;
        QTest::newRow("1340 flat") << 1340.0 << true << 238 << 326;
        QTest::newRow("1419") << 1419.0 << false << 246 << 326;
        QTest::newRow("1420") << 1420.0 << false << 246 << 350;
        QTest::newRow("1420 flat") << 1420.0 << true << 238 << 344;
    }

    void columnWidthsStepAtTheirThresholds()
    {
        QFETCH(double, width);
        QFETCH(bool, flat);
        QFETCH(int, sidebar);
        QFETCH(int, inspector);
        // The rule takes the flat flag first and the width second. Both would convert silently if
        // swapped, so the compiler would not catch the mistake.
        QCOMPARE(StudioRules::sidebarWidth(flat, width), sidebar);
        QCOMPARE(StudioRules::inspectorWidth(flat, width), inspector);
    }

    // The selection colour depends on the theme: WashiStudio tints with its own palette accent at
    // low opacity, while PorcelainAir uses an opaque near-white grey.
    void studioColoursByTheme()
    {
        const QColor studio = StudioRules::studioSelected(TorvaneTheme::WashiStudio);
        QColor accent(TorvaneTheme(TorvaneTheme::WashiStudio).palette().accent);
        // rgb() leaves the alpha out, so this compares the hue alone; the opacity is checked
        // separately on the next line.
        QCOMPARE(studio.rgb(), accent.rgb());
        // QColor keeps channels as integers, so 0.075 does not come back exactly. Scaling by 1000
        // and rounding compares to three decimals: about 74.998 becomes 75. The channel checks
        // below use the same trick.
        QCOMPARE(qRound(studio.alphaF() * 1000), 75);
        const QColor grey = StudioRules::studioSelected(TorvaneTheme::PorcelainAir);
        QCOMPARE(grey.alphaF(), 1.0);
        QCOMPARE(qRound(grey.redF() * 1000), 945);
        QCOMPARE(StudioRules::studioBlue(TorvaneTheme::WashiEmber), TorvaneBrand::indigo());
        QCOMPARE(qRound(StudioRules::studioBlue(TorvaneTheme::QuietAperture).greenF() * 1000), 315);
    }

    // The search text is trimmed and compared without regard to case against both title and
    // subtitle. Text that is blank after trimming filters nothing out.
    void sidebarSearchFiltersDestinations_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("titles");
        const QStringList all{"Home",    "Agent", "Messaging", "Connectors", "Skills",
                              "Browser", "Voice", "Billing",   "Support"};
        QTest::newRow("empty") << QString() << all;
        QTest::newRow("spaces only") << QStringLiteral("   ") << all;
        QTest::newRow("BILL with spaces") << QStringLiteral("  BILL \n") << QStringList{"Billing"};
        // None of the titles contains "play", so this row can pass only through the subtitle of
        // Skills.
        QTest::newRow("subtitle") << QStringLiteral("play") << QStringList{"Skills"};
        // Both hits contain the text in their titles, Messaging in the middle of the word. The row
        // also requires that no other subtitle contains "ag", so wording such as "manage" or
        // "page" in a subtitle would add a result and fail it.
        QTest::newRow("title or subtitle") << QStringLiteral("ag") << QStringList{"Agent", "Messaging"};
        QTest::newRow("nothing") << QStringLiteral("zzz") << QStringList{};
    }

    void sidebarSearchFiltersDestinations()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, titles);
        QCOMPARE(titlesOf(StudioRules::visibleItems(search)), titles);
    }

    // Pins the order of the destinations as well as their number. The titles are checked in the
    // search test, so a reordering has to be made in both lists.
    void destinationsAreTheNineRoutes()
    {
        const auto &items = StudioRules::sidebarItems();
        QCOMPARE(items.size(), 9);
        QList<int> kinds;
        for (const auto &item : items)
            kinds.append(item.route.kind());
        // The eighth entry is titled Billing in the sidebar but leads to the Pricing route; title
        // and route kind are separate names.
        QCOMPARE(kinds,
                 (QList<int>{TorvaneRoute::Home, TorvaneRoute::Agent, TorvaneRoute::Messaging, TorvaneRoute::Connectors,
                             TorvaneRoute::Skills, TorvaneRoute::BrowserWorkspace, TorvaneRoute::Voice,
                             TorvaneRoute::Pricing, TorvaneRoute::Support}));
    }

    // Filtering removes threads but never sorts them, and a blank search returns the list
    // unchanged.
    void conversationSearchKeepsTheModelsOrder()
    {
        const QList<DesktopConversationThread> threads{savedThread("1", "Launch plan", "Draft the launch"),
                                                       savedThread("2", "Budget", "zzz notes"),
                                                       savedThread("3", "Hiring", "Start a fresh conversation")};
        QCOMPARE(StudioRules::visibleThreads(threads, QString()), threads);
        QCOMPARE(StudioRules::visibleThreads(threads, QStringLiteral("  ")), threads);
        // Only the preview of the second thread contains this text, in lower case, so the match
        // proves that previews are searched and case is ignored.
        const auto zzz = StudioRules::visibleThreads(threads, QStringLiteral("ZZZ"));
        QCOMPARE(zzz.size(), 1);
        QCOMPARE(zzz.first().id, QStringLiteral("2"));
        // Thread 1 matches through "Launch plan" and thread 3 through its preview, while "Budget"
        // with "zzz notes" has no such letter, which leaves two.
        QCOMPARE(StudioRules::visibleThreads(threads, QStringLiteral("A")).size(), 2);
        QCOMPARE(StudioRules::historyLabel(QString()), QStringLiteral("Recent chats"));
        // The label looks at the raw text and the filter at the trimmed text. A single space
        // therefore switches the label to results while the list still holds all threads.
        QCOMPARE(StudioRules::historyLabel(QStringLiteral(" ")), QStringLiteral("Chat results"));
        // This preview is the stock text of a thread without content, so the line stays empty. The
        // search above still reads it, which is why thread 3 was found.
        QCOMPARE(StudioRules::threadPreviewLine(threads.at(2)), QString());
        QCOMPARE(StudioRules::threadPreviewLine(threads.at(0)), QStringLiteral("Draft the launch"));
        // A count of zero gives an empty string rather than "0", so a thread without messages
        // shows no number.
        QCOMPARE(StudioRules::threadCountText(savedThread("4", "t", "", 0)), QString());
        QCOMPARE(StudioRules::threadCountText(savedThread("4", "t", "", 12)), QStringLiteral("12"));
    }

    // Previews are stored as Markdown but shown on one line, so markers are removed, the readable
    // words are kept, and line breaks become single spaces.
    void previewIsOnePlainLine_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("plain");
        QTest::newRow("bold and list") << QStringLiteral("**Plan**\n- first step\n- second *step*")
                                       << QStringLiteral("Plan first step second step");
        // Both styles of numbering, "1." and "2)", count as list markers and disappear together
        // with the heading signs.
        QTest::newRow("heading and numbered")
            << QStringLiteral("## Summary\n1. Ship it\n2) Tell them") << QStringLiteral("Summary Ship it Tell them");
        // Links keep their text and images their alternative text; the addresses of both are
        // dropped. Inline code loses just its backticks.
        QTest::newRow("link image code") << QStringLiteral("See [the doc](https://x.test/a) ![chart](c.png) `run()`")
                                         << QStringLiteral("See the doc chart run()");
        // The fence lines go completely, including the language tag "js", but the code between
        // them stays. The horizontal rule leaves nothing behind, and the quoted line loses only
        // its sign.
        QTest::newRow("fence and rule dropped") << QStringLiteral("Here:\n```js\nlet a = 1;\n```\n---\n> quoted")
                                                << QStringLiteral("Here: let a = 1; quoted");
        // Paired underscores around a word are emphasis and are removed, while a single underscore
        // inside a word must survive, or identifiers in previews would be run together.
        QTest::newRow("snake_case kept") << QStringLiteral("Use __init__ and snake_case")
                                         << QStringLiteral("Use init and snake_case");
        // The checkbox goes along with the list dash whether it is ticked or not, so the preview
        // does not tell done items from open ones.
        QTest::newRow("task list") << QStringLiteral("- [x] done\n- [ ] todo") << QStringLiteral("done todo");
        QTest::newRow("spaces collapse") << QStringLiteral("  a\t\tb \r\n\n c  ") << QStringLiteral("a b c");
        QTest::newRow("plain stays") << QStringLiteral("Draft the launch") << QStringLiteral("Draft the launch");
    }

    void previewIsOnePlainLine()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, plain);
        QCOMPARE(StudioRules::plainPreviewText(markdown), plain);
        // The thread line must give the same text as the plain conversion. That holds because no
        // row uses the stock text for an empty conversation, which the line replaces with an empty
        // string.
        QCOMPARE(StudioRules::threadPreviewLine(savedThread("1", "t", markdown)), plain);
    }

    // Only an authenticated session has a person to describe. The other states show a fixed name
    // and the initials "TO", and an unavailable session passes its own message through to both the
    // detail and the tooltip.
    void identityLinesPerSessionState_data()
    {
        QTest::addColumn<WorkspaceSessionState>("state");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<QString>("tooltip");
        // Plain string literals are allowed here because Qt Test turns a streamed char pointer
        // into a QString, which matches the column type.
        QTest::newRow("authenticated") << signedIn(QStringLiteral("Ada Lovelace")) << "Ada Lovelace"
                                       << "ada@example.com"
                                       << "AL"
                                       << "ada@example.com";
        QTest::newRow("unavailable") << WorkspaceSessionState::unavailable(QStringLiteral("Down for repairs."))
                                     << "Account unavailable"
                                     << "Down for repairs."
                                     << "TO"
                                     << "Down for repairs.";
        QTest::newRow("signed out") << WorkspaceSessionState::signedOut() << "Guest"
                                    << "Sign in required"
                                    << "TO"
                                    << "Sign in required";
        QTest::newRow("checking") << WorkspaceSessionState::checking() << "Checking account"
                                  << "Connecting"
                                  << "TO"
                                  << "Connecting";
    }

    void identityLinesPerSessionState()
    {
        QFETCH(WorkspaceSessionState, state);
        QFETCH(QString, name);
        QFETCH(QString, detail);
        QFETCH(QString, initials);
        QFETCH(QString, tooltip);
        QCOMPARE(StudioRules::footerName(state), name);
        QCOMPARE(StudioRules::footerDetail(state), detail);
        QCOMPARE(StudioRules::footerInitials(state), initials);
        QCOMPARE(StudioRules::statusDotTooltip(state), tooltip);
    }

    // The session state decides which entries the menu has, and the busy flag decides which of
    // them can be used. The checks go by position, so inserting an entry shifts the indexes below.
    void accountMenuPerStateAndBusyFlag()
    {
        using E = StudioRules::AccountMenuEntry;
        const auto signedInMenu = StudioRules::accountMenu(signedIn(QStringLiteral("Ada Lovelace")), true);
        QStringList titles;
        // Separators are written as a dash so that their places take part in the comparison:
        // positions 2 and 5 split the identity, the account entries and the sign-out entry.
        for (const E &entry : signedInMenu)
            titles.append(entry.kind == E::Separator ? QStringLiteral("—") : entry.title);
        QCOMPARE(titles,
                 (QStringList{"Ada Lovelace", "ada@example.com", "—", "Account Settings", "Switch Account", "—",
                              "Sign Out"}));
        // While an account action runs only the account-changing entries are disabled.
        QVERIFY(signedInMenu.at(3).enabled);
        QVERIFY(!signedInMenu.at(4).enabled);
        QVERIFY(!signedInMenu.at(6).enabled);
        QVERIFY(signedInMenu.at(6).destructive);
        // The same entry as above with the busy flag off, which shows that the flag is what
        // disables it.
        QVERIFY(StudioRules::accountMenu(signedIn(QStringLiteral("Ada")), false).at(6).enabled);
        QCOMPARE(StudioRules::accountMenu(WorkspaceSessionState::unavailable(QStringLiteral("x")), false).size(), 2);
        // Signed-out entries are checked by action id rather than by title, so their wording can
        // change without touching this test.
        const auto signedOut = StudioRules::accountMenu(WorkspaceSessionState::signedOut(), false);
        QCOMPARE(signedOut.at(0).action, QStringLiteral("signIn"));
        QCOMPARE(signedOut.at(1).action, QStringLiteral("createAccount"));
        QCOMPARE(signedOut.at(3).action, QStringLiteral("settings"));
        // While the session is still being checked there is nothing to act on, so the menu is a
        // single line of plain text.
        const auto checking = StudioRules::accountMenu(WorkspaceSessionState::checking(), false);
        QCOMPARE(checking.size(), 1);
        QCOMPARE(checking.first().kind, E::Text);
        QCOMPARE(checking.first().title, QStringLiteral("Checking account…"));
    }

    // The chip is worked out in two steps: route, pack flag and session give a signal, and the
    // signal gives a label and a tone. In these rows the session affects the result on the agent
    // route, while the pack and connectors rows stay READY even when signed out.
    void statusChipPerSignal_data()
    {
        QTest::addColumn<TorvaneRoute>("route");
        QTest::addColumn<bool>("packActive");
        QTest::addColumn<WorkspaceSessionState>("state");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("tone");
        const auto voice = DesktopSurfaceSignal::Live;
        const auto messaging = DesktopSurfaceSignal::SetupRequired;
        Q_UNUSED(voice);
        Q_UNUSED(messaging);
        const WorkspaceSessionState in = signedIn(QStringLiteral("Ada"));
        QTest::newRow("home") << TorvaneRoute::home() << false << in << "READY"
                              << "muted";
        QTest::newRow("agent signed in") << TorvaneRoute::agent() << false << in << "READY"
                                         << "muted";
        QTest::newRow("agent signed out")
            << TorvaneRoute::agent() << false << WorkspaceSessionState::signedOut() << "SIGN IN"
            << "muted";
        QTest::newRow("agent unavailable")
            << TorvaneRoute::agent() << false << WorkspaceSessionState::unavailable(QStringLiteral("x")) << "OFFLINE"
            << "red";
        QTest::newRow("agent checking") << TorvaneRoute::agent() << false << WorkspaceSessionState::checking()
                                        << "CONNECTING"
                                        << "muted";
        QTest::newRow("voice mirrors its signal") << TorvaneRoute::voice() << false << in << "LIVE"
                                                  << "green";
        QTest::newRow("messaging mirrors its signal") << TorvaneRoute::messaging() << false << in << "SETUP"
                                                      << "accent";
        // The same route gives FOCUSED or READY depending only on whether the pack was resolved,
        // so the caller has to look the pack up first and pass the outcome in.
        QTest::newRow("resolved pack") << TorvaneRoute::packWorkspace(QStringLiteral("p")) << true << in << "FOCUSED"
                                       << "blue";
        QTest::newRow("unknown pack") << TorvaneRoute::packWorkspace(QStringLiteral("p")) << false
                                      << WorkspaceSessionState::signedOut() << "READY"
                                      << "muted";
        QTest::newRow("connectors signed out")
            << TorvaneRoute::connectors() << false << WorkspaceSessionState::signedOut() << "READY"
            << "muted";
    }

    void statusChipPerSignal()
    {
        QFETCH(TorvaneRoute, route);
        QFETCH(bool, packActive);
        QFETCH(WorkspaceSessionState, state);
        QFETCH(QString, label);
        QFETCH(QString, tone);
        // Every row passes Live for voice and SetupRequired for messaging. Because the two differ,
        // swapping the parameters would turn the voice row into SETUP and the messaging row into
        // LIVE.
        const auto signal = StudioRules::surfaceSignal(route, packActive, DesktopSurfaceSignal::Live,
                                                       DesktopSurfaceSignal::SetupRequired, state);
        QCOMPARE(StudioRules::signalLabel(signal), label);
        QCOMPARE(StudioRules::signalTone(signal), tone);
    }

    // Covers signals that the table above does not reach, such as PAUSED.
    void everySignalHasItsLabel()
    {
        const QStringList labels{"CONNECTING", "READY", "LIVE", "FOCUSED", "PAUSED", "SIGN IN", "SETUP", "OFFLINE"};
        const QStringList tones{"muted", "muted", "green", "blue", "accent", "muted", "accent", "red"};
        // The enum value is the index into both lists, so their order must follow the enum from
        // Connecting to Offline. A value inserted between those two needs an entry at the same
        // place in each list.
        for (int v = DesktopSurfaceSignal::Connecting; v <= DesktopSurfaceSignal::Offline; ++v) {
            QCOMPARE(StudioRules::signalLabel(DesktopSurfaceSignal::Value(v)), labels.at(v));
            QCOMPARE(StudioRules::signalTone(DesktopSurfaceSignal::Value(v)), tones.at(v));
        }
    }

    // Three independent decisions per route. Only the model picker depends on the pack flag: a
    // resolved pack gets the picker and an unknown one does not, while both keep the page
    // controls. The inspector toggle appears for agent and browser, the routes for which the width
    // test expects an inspector.
    void headerControlsPerRoute_data()
    {
        QTest::addColumn<TorvaneRoute>("route");
        QTest::addColumn<bool>("packActive");
        QTest::addColumn<bool>("picker");
        QTest::addColumn<bool>("page");
        QTest::addColumn<bool>("inspector");
        QTest::newRow("home") << TorvaneRoute::home() << false << false << false << false;
        QTest::newRow("agent") << TorvaneRoute::agent() << false << true << true << true;
        QTest::newRow("browser") << TorvaneRoute::browserWorkspace() << false << false << true << true;
        QTest::newRow("voice") << TorvaneRoute::voice() << false << false << true << false;
        QTest::newRow("messaging") << TorvaneRoute::messaging() << false << false << false << false;
        QTest::newRow("pack resolved") << TorvaneRoute::packWorkspace(QStringLiteral("p")) << true << true << true
                                       << false;
        QTest::newRow("pack unknown") << TorvaneRoute::packWorkspace(QStringLiteral("p")) << false << false << true
                                      << false;
        QTest::newRow("support") << TorvaneRoute::support() << false << false << false << false;
    }

    void headerControlsPerRoute()
    {
        QFETCH(TorvaneRoute, route);
        QFETCH(bool, packActive);
        QFETCH(bool, picker);
        QFETCH(bool, page);
        QFETCH(bool, inspector);
        QCOMPARE(StudioRules::showsModelPicker(route, packActive), picker);
        QCOMPARE(StudioRules::showsPageControls(route), page);
        QCOMPARE(StudioRules::showsInspectorToggle(route), inspector);
    }

    // A current address is handed over only if it uses http or https. With anything else,
    // including an empty string, the result falls back to the address of the route.
    void handOffNeverGivesADisplayAddress_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<TorvaneRoute>("route");
        QTest::addColumn<QUrl>("expected");
        QTest::newRow("hosted page") << "https://kov.example/agent.html?x=1" << TorvaneRoute::agent()
                                     << QUrl("https://kov.example/agent.html?x=1");
        // Plain http is kept as it is, with port and path, so local development pages can be
        // handed over too.
        QTest::newRow("plain http tab") << "http://localhost:3000/a" << TorvaneRoute::browserWorkspace()
                                        << QUrl("http://localhost:3000/a");
        // The in-app address names the same pack but is not a web address, so the expected value
        // is the route's own URL.
        QTest::newRow("pack display address")
            << "torvane://workspace/business-saas" << TorvaneRoute::packWorkspace(QStringLiteral("business-saas"))
            << TorvaneRoute::packWorkspace(QStringLiteral("business-saas")).url();
        QTest::newRow("voice before load") << "torvane://voice" << TorvaneRoute::voice() << TorvaneRoute::voice().url();
        QTest::newRow("empty") << "" << TorvaneRoute::agent() << TorvaneRoute::agent().url();
        QTest::newRow("data page") << "data:text/html,hi" << TorvaneRoute::agent() << TorvaneRoute::agent().url();
        QTest::newRow("file") << "file:///etc/passwd" << TorvaneRoute::browserWorkspace()
                              << TorvaneRoute::browserWorkspace().url();
    }

    void handOffNeverGivesADisplayAddress()
    {
        QFETCH(QString, current);
        QFETCH(TorvaneRoute, route);
        QFETCH(QUrl, expected);
        const QUrl address = StudioRules::handOffAddress(current, route);
        QCOMPARE(address, expected);
        // The expected fallback is itself computed by the route, so matching it is not enough.
        // This check makes sure that the fallback is a web address as well.
        QVERIFY(address.scheme() == QLatin1String("https") || address.scheme() == QLatin1String("http"));
        QCOMPARE(StudioRules::handOffTitle(QStringLiteral("  "), QUrl("https://www.example.com/x")),
                 QStringLiteral("example.com"));
        QCOMPARE(StudioRules::handOffTitle(QStringLiteral("Inbox"), QUrl("https://www.example.com/x")),
                 QStringLiteral("Inbox"));
    }

    // The expected lists are matched to the providers by position, so a change in the order of
    // allCases() has to be repeated in all three.
    void providerTextsAndInspectorValues()
    {
        const QStringList menu{"Auto · choose for me", "OpenAI · saved account model", "Fable 5 · Anthropic",
                               "Cursor Composer · isolated"};
        const QStringList symbols{"wand.and.stars", "sparkles", "brain.head.profile", "terminal"};
        const QStringList labels{"Auto", "OpenAI", "Fable 5", "Cursor Composer"};
        const auto providers = TorvaneModelProvider::allCases();
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(providers.at(i).menuTitle(), menu.at(i));
            QCOMPARE(StudioRules::providerSymbol(providers.at(i)), symbols.at(i));
            QCOMPARE(StudioRules::providerShortLabel(providers.at(i)), labels.at(i));
            QCOMPARE(StudioRules::inspectorModelValue(TorvaneRoute::agent(), providers.at(i)), labels.at(i));
            // On the voice route the value stays the same whichever provider is selected, while
            // the agent route above shows the provider's short label.
            QCOMPARE(StudioRules::inspectorModelValue(TorvaneRoute::voice(), providers.at(i)),
                     QStringLiteral("Realtime 2.1"));
        }
        // Being signed in does not prove that any connector works, so the text asks for a check
        // instead of claiming a connection. The other states each have their own wording.
        QCOMPARE(StudioRules::inspectorConnectorsValue(signedIn(QStringLiteral("A"))), QStringLiteral("Check setup"));
        QCOMPARE(StudioRules::inspectorConnectorsValue(WorkspaceSessionState::signedOut()),
                 QStringLiteral("Sign in to check"));
        QCOMPARE(StudioRules::inspectorConnectorsValue(WorkspaceSessionState::checking()), QStringLiteral("Checking"));
        QCOMPARE(StudioRules::inspectorConnectorsValue(WorkspaceSessionState::unavailable(QStringLiteral("x"))),
                 QStringLiteral("Unavailable"));
    }

    // Anything that is not a letter or digit separates words. A single word gives its first three
    // characters, several words give the first character of up to three of them, and the result is
    // upper-cased. A name without letters or digits gives an empty code.
    void agentDisplayCodes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("Architect") << "Architect"
                                   << "ARC";
        QTest::newRow("Ads") << "Ads"
                             << "ADS";
        QTest::newRow("SEO") << "SEO"
                             << "SEO";
        QTest::newRow("Testing") << "Testing"
                                 << "TES";
        // Only the first three words count, so "team" adds nothing.
        QTest::newRow("four words") << "growth ops lead team"
                                    << "GOL";
        QTest::newRow("hyphen") << "qa-bot"
                                << "QB";
        QTest::newRow("two letters") << "QA"
                                     << "QA";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("punctuation only") << "--- !!"
                                          << "";
        // The slash separates as well, giving the words 24, 7 and desk, and so the code 2, 7, D.
        QTest::newRow("digits") << "24/7 desk"
                                << "27D";
        // The accents are separate code points here, so the first three visible characters take
        // five QChars. Cutting at three QChars would lose the third letter and its accent.
        QTest::newRow("combining marks stay whole")
            << QString::fromUtf8("e\u0301le\u0300ve") << QString::fromUtf8("E\u0301LE\u0300");
        QTest::newRow("accented words") << QString::fromUtf8("\u00e9quipe \u00fcber")
                                        << QString::fromUtf8("\u00c9\u00dc");
        // These characters have no upper case and no spaces between them, so the name counts as
        // one word and its first three characters are taken unchanged.
        QTest::newRow("cjk") << QString::fromUtf8("\u55b6\u696d\u30c1\u30fc\u30e0")
                             << QString::fromUtf8("\u55b6\u696d\u30c1");
        // An emoji is a symbol and not a letter, so it only separates "Sales" from "Bot".
        QTest::newRow("emoji separates") << QString::fromUtf8("Sales \U0001F680 Bot") << "SB";
        // Each of these letters takes two QChars in UTF-16, so three characters mean six QChars;
        // cutting by QChar count would split a surrogate pair.
        QTest::newRow("astral letters") << QString::fromUtf8("\U0001D400\U0001D401\U0001D402\U0001D403")
                                        << QString::fromUtf8("\U0001D400\U0001D401\U0001D402");
    }

    void agentDisplayCodes()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QCOMPARE(StudioRules::agentDisplayCode(name), code);
    }

    // Custom names are stored as one string with a name per line. Without a pack they are appended
    // to the default agents.
    void agentTitlesMergeDefaultsAndCustomNames()
    {
        const QString stored = QStringLiteral("seo\nQA\n\nQA");
        // "seo" matches the default SEO regardless of case and keeps the default spelling, the
        // blank line is skipped, and the second QA is dropped, so six defaults and one custom name
        // remain.
        QCOMPARE(StudioRules::agentTitles(stored, std::nullopt),
                 (QStringList{"Architect", "Ads", "Developer", "Integration", "SEO", "Testing", "QA"}));
        QCOMPARE(StudioRules::agentTitles(QString(), std::nullopt), StudioRules::defaultAgents());
        // A pack's helpers are listed as they are, duplicates and all.
        QCOMPARE(StudioRules::agentTitles(stored, QStringList{"B", " b", "B"}), (QStringList{"B", " b", "B"}));
        // An empty helper list is not the same as no list: a pack without helpers shows no agents,
        // whereas nullopt brings back the defaults.
        QCOMPARE(StudioRules::agentTitles(stored, QStringList{}), QStringList{});
    }

    // The result carries three things: whether the input was accepted, the trimmed name, and the
    // new stored text if there is something to write.
    void addingAnAgent()
    {
        const QStringList current = StudioRules::agentTitles(QString(), std::nullopt);
        auto blank = StudioRules::addAgent(QStringLiteral(" \n "), current, QString());
        QVERIFY(!blank.accepted);
        // A name that is already listed, ignoring case, is accepted so that it can be selected,
        // but nothing is written. The returned name keeps the typed spelling, "architect", not the
        // listed one.
        auto existing = StudioRules::addAgent(QStringLiteral(" architect "), current, QString());
        QVERIFY(existing.accepted);
        QCOMPARE(existing.name, QStringLiteral("architect"));
        QVERIFY(!existing.newStoredCustom);
        auto first = StudioRules::addAgent(QStringLiteral("Growth Lead"), current, QString());
        // A missing value becomes an empty string here, so a rule that stores nothing shows up as
        // an ordinary failed comparison.
        QCOMPARE(first.newStoredCustom.value_or(QString()), QStringLiteral("Growth Lead"));
        // Blank lines of the stored list disappear with the next write.
        auto second = StudioRules::addAgent(QStringLiteral("Growth Lead"), current, QStringLiteral("QA\n\n"));
        QCOMPARE(second.newStoredCustom.value_or(QString()), QStringLiteral("QA\nGrowth Lead"));
        // Inside a pack the test runs against the helpers, so a custom name is stored again.
        auto inPack = StudioRules::addAgent(QStringLiteral("QA"), QStringList{"Helper"}, QStringLiteral("QA"));
        // The repeated line does no harm to the list shown outside a pack, since agentTitles drops
        // duplicates when it reads the stored text.
        QCOMPARE(inPack.newStoredCustom.value_or(QString()), QStringLiteral("QA\nQA"));
    }

    // Morning runs from 5 to 11, afternoon from 12 to 17, and the rest is evening, including
    // midnight to 4. The rows test both sides of each change.
    void greetingByHourAndName_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<WorkspaceSessionState>("state");
        QTest::addColumn<QString>("greeting");
        const auto ada = signedIn(QStringLiteral("Ada Lovelace"));
        QTest::newRow("4") << 4 << ada << "Good evening, Ada.";
        QTest::newRow("5") << 5 << ada << "Good morning, Ada.";
        QTest::newRow("11") << 11 << ada << "Good morning, Ada.";
        QTest::newRow("12") << 12 << ada << "Good afternoon, Ada.";
        QTest::newRow("17") << 17 << ada << "Good afternoon, Ada.";
        QTest::newRow("18") << 18 << ada << "Good evening, Ada.";
        QTest::newRow("0") << 0 << ada << "Good evening, Ada.";
        // The first name is the first word after leading spaces are skipped, so uneven spacing
        // never yields an empty name.
        QTest::newRow("spaces in the name")
            << 9 << signedIn(QStringLiteral("   Grace   Brewster Hopper ")) << "Good morning, Grace.";
        // With neither name nor e-mail the greeting falls back to "Kov". With an e-mail alone, as
        // in the next row, it uses the part before the at sign.
        QTest::newRow("no name, no e-mail") << 9 << signedIn(QString(), QString()) << "Good morning, Kov.";
        QTest::newRow("e-mail only") << 13 << signedIn(QString(), QStringLiteral("linus@example.com"))
                                     << "Good afternoon, linus.";
        // Without an account the name is left out along with its comma.
        QTest::newRow("signed out") << 20 << WorkspaceSessionState::signedOut() << "Good evening.";
    }

    void greetingByHourAndName()
    {
        QFETCH(int, hour);
        QFETCH(WorkspaceSessionState, state);
        QFETCH(QString, greeting);
        QCOMPARE(StudioRules::greeting(hour, state), greeting);
    }

    // The bar and the text treat odd values differently. The fraction is clamped to the range 0 to
    // 1, while the text shows the real percentage even outside it and becomes a dash when there is
    // no usable number.
    void progressNeverShowsNaN_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("text");
        const double inf = std::numeric_limits<double>::infinity();
        // Percentages are cut towards zero, not rounded: 42.6 shows as 42%, and -25.7 further down
        // as -25%.
        QTest::newRow("0.426") << 0.426 << 0.426 << "42%";
        QTest::newRow("done") << 1.0 << 1.0 << "100%";
        QTest::newRow("zero") << 0.0 << 0.0 << "0%";
        QTest::newRow("over one") << 1.5 << 1.0 << "150%";
        QTest::newRow("negative") << -0.257 << 0.0 << "-25%";
        // Clamping alone does not catch NaN, because its comparisons are false and it would pass
        // straight through, so it needs a case of its own that yields 0.
        QTest::newRow("NaN") << std::nan("") << 0.0 << "—";
        QTest::newRow("infinity") << inf << 1.0 << "—";
        QTest::newRow("minus infinity") << -inf << 0.0 << "—";
        // The value is finite, so a check for infinity does not stop it, yet converting it to an
        // integer would be undefined behaviour. The range has to be tested before the conversion.
        QTest::newRow("too large for a whole number") << 1e300 << 1.0 << "—";
    }

    void progressNeverShowsNaN()
    {
        QFETCH(double, progress);
        QFETCH(double, fraction);
        QFETCH(QString, text);
        const double shown = StudioRules::progressFraction(progress);
        QVERIFY(std::isfinite(shown));
        // This comparison allows a small relative error for doubles, but that tolerance shrinks to
        // nothing at zero, so the rows expecting 0.0 need an exact zero.
        QCOMPARE(shown, fraction);
        QCOMPARE(StudioRules::progressPercentText(progress), text);
        QVERIFY(!StudioRules::progressPercentText(progress).contains(QLatin1String("nan"), Qt::CaseInsensitive));
    }

    // Empty lists leave out the request and approval figures, so one connected tool alone gives a
    // single metric.
    void statusMetricsAndTheRequestToContinue()
    {
        QCOMPARE(StudioRules::statusMetrics({}, {}, 1).size(), 1);
        QCOMPARE(StudioRules::statusMetrics({}, {}, 1).first().value, QStringLiteral("1"));
        QCOMPARE(StudioRules::statusMetrics({}, {}, 1).first().label, QStringLiteral("Connected tools"));
        // The figures appear because the lists have entries, even though nothing in them is open:
        // a finished request and a decided approval both count as 0.
        const auto completed = StudioRules::statusMetrics({request("a", RequestStatus::Complete)},
                                                          {approval(ApprovalState::Approved)}, 0);
        QCOMPARE(completed.size(), 3);
        QCOMPARE(completed.at(0).label, QStringLiteral("Active requests"));
        QCOMPARE(completed.at(0).value, QStringLiteral("0"));
        QCOMPARE(completed.at(1).label, QStringLiteral("Approvals waiting"));
        QCOMPARE(completed.at(1).value, QStringLiteral("0"));
        // Everything except Complete counts as active, so drafting and waiting give 2. The
        // finished request comes first on purpose, to show that activeRequest skips it and takes
        // the next one in list order.
        const QList<RequestItem> requests{request("done", RequestStatus::Complete),
                                          request("first", RequestStatus::Drafting),
                                          request("second", RequestStatus::Waiting)};
        QCOMPARE(StudioRules::statusMetrics(requests, {approval(ApprovalState::Waiting)}, 0).at(0).value,
                 QStringLiteral("2"));
        QCOMPARE(StudioRules::activeRequest(requests)->title, QStringLiteral("first"));
        // With only finished requests there is nothing to continue and the result is empty, so
        // callers must test it before using it.
        QVERIFY(!StudioRules::activeRequest({request("done", RequestStatus::Complete)}));
        // The title goes into the prompt exactly as it is: the leading space stays and the inner
        // quotes are not escaped.
        QCOMPARE(StudioRules::continuePrompt(request(" Ads \"Q3\"", RequestStatus::Routed)),
                 QStringLiteral("Continue the open request titled \" Ads \"Q3\"\". Current summary: Two drafts ready"));
    }

    void activityAndPanels()
    {
        QCOMPARE(StudioRules::visibleActivityCount(0), 0);
        // At most five activities are shown, so seven are cut to five, and a shorter list is not
        // padded.
        QCOMPARE(StudioRules::visibleActivityCount(7), 5);
        QCOMPARE(StudioRules::activityToneSymbol(AccentTone::Green), QStringLiteral("checkmark.circle"));
        QCOMPARE(StudioRules::activityToneSymbol(AccentTone::Clay),
                 QStringLiteral("point.3.connected.trianglepath.dotted"));
        QCOMPARE(StudioRules::activityToneSymbol(AccentTone::Gold), QStringLiteral("checkmark.seal"));
        QCOMPARE(StudioRules::activityToneSymbol(AccentTone::Slate), QStringLiteral("circle"));
        // The corner radius depends on the theme alone, and these four themes each have a
        // different one.
        QCOMPARE(StudioRules::panelRadius(TorvaneTheme::Glass), 10);
        QCOMPARE(StudioRules::panelRadius(TorvaneTheme::PorcelainAir), 8);
        QCOMPARE(StudioRules::panelRadius(TorvaneTheme::QuietAperture), 6);
        QCOMPARE(StudioRules::panelRadius(TorvaneTheme::WashiStudio), 4);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc code has to be included
// after it. Without that include the program would not link, as the class's meta-object would be
// undefined.
KOV_TEST_MAIN(TestStudioRules)
#include "tst_studiorules.moc"
