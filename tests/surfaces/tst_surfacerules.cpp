/*
 * Checks the decision functions behind the Monochrome and Unified surfaces with plain values and
 * no window. The slots mostly come in pairs: a _data slot fills a table with typed columns, and Qt
 * Test then calls the slot of the same name once per row, where QFETCH reads the columns into
 * locals for a comparison. Small builders in the unnamed namespace make threads and histories, so
 * a row states just the inputs that vary. The class keeps no state between slots, so they can run
 * alone or in another order. The last slots compare fixed texts and tool tables directly and time
 * the filter on a large history.
 */
#include "support/testmain.h"
#include "surfaces/surfacerules.h"

#include <QElapsedTimer>

using namespace SurfaceRules;

namespace {

// Sets these three fields and leaves the rest of the thread at its defaults. Without a preview
// argument the preview is empty, so such a thread can match a search by its title alone.
DesktopConversationThread makeThread(const QString &id, const QString &title, const QString &preview = {})
{
    DesktopConversationThread t;
    t.id = id;
    t.title = title;
    t.preview = preview;
    return t;
}

// The defaults describe a settled history: nothing loading, no error, and an active ID of
// "default", which matches no thread unless a caller makes one with that ID. The list is taken by
// value and moved in, so callers can pass a braced list.
DesktopConversationHistory history(QList<DesktopConversationThread> threads,
                                   const QString &active = QStringLiteral("default"), bool loading = false,
                                   std::optional<QString> error = std::nullopt)
{
    DesktopConversationHistory h;
    h.threads = std::move(threads);
    h.activeThreadID = active;
    h.loading = loading;
    h.error = std::move(error);
    return h;
}

// Reduces threads to their IDs in list order, so one comparison checks both which threads came
// back and in what order.
QStringList ids(const QList<DesktopConversationThread> &threads)
{
    QStringList out;
    for (const auto &t : threads)
        out.append(t.id);
    return out;
}

} // namespace

// The surfaces' decisions as tables: widths, titles, filters, precedences and texts.
class TestSurfaceRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sidebarWidth_data()
    {
        // Column names and types here must agree with the QFETCH lines in the paired slot. The
        // lookup goes by string at run time, so a mismatch breaks the test run and not the build.
        QTest::addColumn<double>("window");
        QTest::addColumn<int>("width");
        QTest::newRow("999") << 999.0 << 208;
        // The step sits exactly at 1000. A width of 999.5 still gives 208, so rounding the window
        // width to 1000 before comparing would wrongly give 236 and fail this row.
        QTest::newRow("999.5") << 999.5 << 208;
        QTest::newRow("1000") << 1000.0 << 236;
        QTest::newRow("1480") << 1480.0 << 236;
    }
    void sidebarWidth()
    {
        QFETCH(double, window);
        QFETCH(int, width);
        QCOMPARE(monochromeSidebarWidth(window), width);
    }

    void monochromeTitle_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<TorvaneRoute>("route");
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("title");
        // In this row and the next the section names the page and the route is ignored: the agent
        // route with "a" active would otherwise have given "First".
        QTest::newRow("a page names itself") << "Tasks" << TorvaneRoute::agent() << "a"
                                             << "Tasks";
        QTest::newRow("notes") << "Notes" << TorvaneRoute::voice() << "a"
                               << "Notes";
        QTest::newRow("home") << "Workspace" << TorvaneRoute::home() << "a"
                              << "Today";
        QTest::newRow("agent, matching thread") << "Workspace" << TorvaneRoute::agent() << "b"
                                                << "Second";
        // The history in the paired slot holds the ID "a" twice, as "First" and later as
        // "Duplicate". The lookup must stop at the earlier one.
        QTest::newRow("agent, first match wins") << "Workspace" << TorvaneRoute::agent() << "a"
                                                 << "First";
        // A matching thread with an empty title gives an empty title. The "New task" text is kept
        // for the case where no thread matches, as in the next row.
        QTest::newRow("agent, empty title kept") << "Workspace" << TorvaneRoute::agent() << "e"
                                                 << "";
        QTest::newRow("agent, no match") << "Workspace" << TorvaneRoute::agent() << "zzz"
                                         << "New task";
        QTest::newRow("messaging") << "Workspace" << TorvaneRoute::messaging() << "a"
                                   << "Messaging";
        QTest::newRow("packs") << "Workspace" << TorvaneRoute::agentPacks() << "a"
                               << "Your agents & workspaces";
        // A single pack's workspace shares its title with the packs page, so the pack ID "x"
        // leaves no trace in the result.
        QTest::newRow("pack workspace") << "Workspace" << TorvaneRoute::packWorkspace(QStringLiteral("x")) << "a"
                                        << "Your agents & workspaces";
        QTest::newRow("connectors") << "Workspace" << TorvaneRoute::connectors() << "a"
                                    << "Connected apps";
        QTest::newRow("skills") << "Workspace" << TorvaneRoute::skills() << "a"
                                << "Skills";
        QTest::newRow("browser") << "Workspace" << TorvaneRoute::browserWorkspace() << "a"
                                 << "Browser";
        QTest::newRow("voice") << "Workspace" << TorvaneRoute::voice() << "a"
                               << "Talk with Kov AI";
        QTest::newRow("pricing") << "Workspace" << TorvaneRoute::pricing() << "a"
                                 << "Billing";
        QTest::newRow("support") << "Workspace" << TorvaneRoute::support() << "a"
                                 << "Support";
    }
    void monochromeTitle()
    {
        QFETCH(QString, section);
        QFETCH(TorvaneRoute, route);
        QFETCH(QString, active);
        QFETCH(QString, title);
        // The rows share these four threads and vary the active ID, so the expected titles above
        // depend on this list and on its order.
        const auto h = history(
            {makeThread("a", "First"), makeThread("b", "Second"), makeThread("a", "Duplicate"), makeThread("e", "")},
            active);
        // The namespace must be spelled out. Inside a slot of the same name, an unqualified call
        // would find the member function, which takes no arguments, and would not compile.
        QCOMPARE(SurfaceRules::monochromeTitle(section, route, h), title);
    }

    void filter_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty lists all") << "" << QStringList{"1", "2", "3", "4"};
        QTest::newRow("title, any case") << "QUARTERLY" << QStringList{"1"};
        // Thread 2 is titled "Billing", so this match can come from its preview alone.
        QTest::newRow("preview only") << "invoice" << QStringList{"2"};
        // The search text is used as typed, without trimming. A lone space is found in "Quarterly
        // plan" of thread 1 and in "Send the invoice" of thread 2, while "Notes" and the accented
        // title contain none. Trimming it to nothing would list all four.
        QTest::newRow("a single space is a search") << " " << QStringList{"1", "2"};
        QTest::newRow("untrimmed") << " plan" << QStringList{"1"};
        // Case folding has to reach beyond ASCII: the search is in capitals and the title of
        // thread 4 is in small letters.
        QTest::newRow("non-ASCII case") << "ÉTÉ" << QStringList{"4"};
        QTest::newRow("nothing") << "zebra" << QStringList{};
    }
    void filter()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        const QList<DesktopConversationThread> threads{
            makeThread("1", "Quarterly plan"), makeThread("2", "Billing", "Send the invoice"), makeThread("3", "Notes"),
            makeThread("4", QString::fromUtf8("été"))};
        QCOMPARE(ids(filterThreads(threads, search)), expected);
    }

    void todayHistoryBlock_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("hasThreads");
        QTest::addColumn<bool>("hasError");
        // The expected enum value travels as an int, which QCOMPARE can print when a row fails.
        // The paired slot casts its result in the same way.
        QTest::addColumn<int>("block");
        // The rows spell out an order of precedence. Loading with no threads shows the loading
        // block, even over an old error; once loading has ended, an error wins even over threads;
        // then come the threads, and the empty block is what remains.
        QTest::newRow("loading, none yet") << true << false << false << int(HistoryBlock::Loading);
        QTest::newRow("loading with an old error") << true << false << true << int(HistoryBlock::Loading);
        QTest::newRow("loading, threads shown") << true << true << false << int(HistoryBlock::Threads);
        QTest::newRow("error hides threads") << false << true << true << int(HistoryBlock::Error);
        QTest::newRow("error, none") << false << false << true << int(HistoryBlock::Error);
        QTest::newRow("threads") << false << true << false << int(HistoryBlock::Threads);
        QTest::newRow("fresh start") << false << false << false << int(HistoryBlock::Empty);
    }
    void todayHistoryBlock()
    {
        QFETCH(bool, loading);
        QFETCH(bool, hasThreads);
        QFETCH(bool, hasError);
        QFETCH(int, block);
        // The explicit optional type is what lets the conditional compile, since a plain QString
        // and nullopt have no common type.
        const auto h = history(hasThreads ? QList{makeThread("a", "A")} : QList<DesktopConversationThread>{}, "a",
                               loading, hasError ? std::optional<QString>(QStringLiteral("failed")) : std::nullopt);
        QCOMPARE(int(SurfaceRules::todayHistoryBlock(h)), block);
    }

    void tasksPlaceholder_data()
    {
        QTest::addColumn<int>("matching");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("hasError");
        QTest::addColumn<bool>("shows");
        // The placeholder needs three things at once: no matches, no loading and no error. Each
        // row below changes one of them and expects it to disappear.
        QTest::newRow("nothing matches") << 0 << false << false << true;
        QTest::newRow("while loading") << 0 << true << false << false;
        QTest::newRow("with an error") << 0 << false << true << false;
        QTest::newRow("matches") << 2 << false << false << false;
    }
    void tasksPlaceholder()
    {
        QFETCH(int, matching);
        QFETCH(bool, loading);
        QFETCH(bool, hasError);
        QFETCH(bool, shows);
        // The history has no threads even in the row with 2 matches, so the rule has to go by the
        // count it is given and not by the size of the history.
        const auto h = history({}, "a", loading, hasError ? std::optional<QString>(QStringLiteral("x")) : std::nullopt);
        QCOMPARE(tasksShowsPlaceholder(matching, h), shows);
    }

    void monochromeArea_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<TorvaneRoute>("route");
        QTest::addColumn<bool>("notes");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("area");
        // The section is decided before the route. At 1400 the browser route would show the task
        // pane split, yet "Today" still gets its own page.
        QTest::newRow("today") << "Today" << TorvaneRoute::browserWorkspace() << true << 1400.0
                               << int(MonochromeArea::Today);
        QTest::newRow("tools") << "Workspace tools" << TorvaneRoute::home() << false << 1400.0
                               << int(MonochromeArea::Tools);
        // The voice route with notes open would give notes beside the route, but the "Notes"
        // section comes first and takes the whole area.
        QTest::newRow("notes section") << "Notes" << TorvaneRoute::voice() << true << 1400.0
                                       << int(MonochromeArea::Notes);
        // Notes beside the voice page do not wait for a wide window: 900 is enough here, although
        // the browser split needs 1200.
        QTest::newRow("voice with notes")
            << "Workspace" << TorvaneRoute::voice() << true << 900.0 << int(MonochromeArea::NotesBesideRoute);
        QTest::newRow("voice without") << "Workspace" << TorvaneRoute::voice() << false << 1400.0
                                       << int(MonochromeArea::Route);
        // The limit is inclusive: 1200 gives the split, and 1199 in the next row gives the route
        // alone.
        QTest::newRow("browser 1200") << "Workspace" << TorvaneRoute::browserWorkspace() << false << 1200.0
                                      << int(MonochromeArea::TaskPaneBesideRoute);
        QTest::newRow("browser 1199") << "Workspace" << TorvaneRoute::browserWorkspace() << false << 1199.0
                                      << int(MonochromeArea::Route);
        // A section the rule does not know is treated like "Workspace", so the route decides. Open
        // notes change nothing on the agent route.
        QTest::newRow("unknown section") << "Elsewhere" << TorvaneRoute::agent() << true << 1400.0
                                         << int(MonochromeArea::Route);
    }
    void monochromeArea()
    {
        QFETCH(QString, section);
        QFETCH(TorvaneRoute, route);
        QFETCH(bool, notes);
        QFETCH(double, width);
        QFETCH(int, area);
        QCOMPARE(int(SurfaceRules::monochromeArea(section, route, notes, width)), area);
    }

    void unifiedArea_data()
    {
        QTest::addColumn<bool>("tools");
        QTest::addColumn<TorvaneRoute>("route");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("area");
        // Open tools win over the route: without the flag, the browser at 1400 would split.
        QTest::newRow("tools over everything")
            << true << TorvaneRoute::browserWorkspace() << 1400.0 << int(UnifiedArea::Tools);
        QTest::newRow("home composer") << false << TorvaneRoute::home() << 1400.0 << int(UnifiedArea::StartComposer);
        // Unified splits at the same inclusive limit as Monochrome, so both sides of 1200 are
        // tested here too.
        QTest::newRow("browser 1200 splits")
            << false << TorvaneRoute::browserWorkspace() << 1200.0 << int(UnifiedArea::TaskPaneBesideRoute);
        QTest::newRow("browser 1199 alone")
            << false << TorvaneRoute::browserWorkspace() << 1199.0 << int(UnifiedArea::Route);
        QTest::newRow("agent") << false << TorvaneRoute::agent() << 1400.0 << int(UnifiedArea::Route);
    }
    void unifiedArea()
    {
        QFETCH(bool, tools);
        QFETCH(TorvaneRoute, route);
        QFETCH(double, width);
        QFETCH(int, area);
        QCOMPARE(int(SurfaceRules::unifiedArea(tools, route, width)), area);
    }

    void tasksHighlight_data()
    {
        QTest::addColumn<bool>("tools");
        QTest::addColumn<TorvaneRoute>("route");
        QTest::addColumn<bool>("highlighted");
        // Home, agent and browser count as working on a task and light up the item. The remaining
        // routes leave it dark.
        QTest::newRow("home") << false << TorvaneRoute::home() << true;
        QTest::newRow("agent") << false << TorvaneRoute::agent() << true;
        QTest::newRow("browser") << false << TorvaneRoute::browserWorkspace() << true;
        // The agent route alone would highlight the item, but the open tools grid covers it and
        // clears the highlight.
        QTest::newRow("agent under the grid") << true << TorvaneRoute::agent() << false;
        QTest::newRow("messaging") << false << TorvaneRoute::messaging() << false;
        QTest::newRow("packs") << false << TorvaneRoute::agentPacks() << false;
        QTest::newRow("connectors") << false << TorvaneRoute::connectors() << false;
        QTest::newRow("skills") << false << TorvaneRoute::skills() << false;
        QTest::newRow("voice") << false << TorvaneRoute::voice() << false;
        QTest::newRow("pricing") << false << TorvaneRoute::pricing() << false;
        QTest::newRow("support") << false << TorvaneRoute::support() << false;
        QTest::newRow("pack workspace") << false << TorvaneRoute::packWorkspace(QStringLiteral("p")) << false;
    }
    void tasksHighlight()
    {
        QFETCH(bool, tools);
        QFETCH(TorvaneRoute, route);
        QFETCH(bool, highlighted);
        QCOMPARE(unifiedTasksHighlighted(tools, route), highlighted);
    }

    // The title is found by matching the active ID. An empty history and an ID without a thread
    // both give the fallback name, while a matching thread with a blank title gives an empty
    // string and no fallback. The last case activates the second of two threads, so taking the
    // first in the list would fail.
    void unifiedTaskTitle()
    {
        QCOMPARE(SurfaceRules::unifiedTaskTitle(history({})), QStringLiteral("Kov AI"));
        QCOMPARE(SurfaceRules::unifiedTaskTitle(history({makeThread("a", "A")}, "b")), QStringLiteral("Kov AI"));
        QCOMPARE(SurfaceRules::unifiedTaskTitle(history({makeThread("a", "")}, "a")), QString());
        QCOMPARE(SurfaceRules::unifiedTaskTitle(history({makeThread("a", "A"), makeThread("b", "B")}, "b")),
                 QStringLiteral("B"));
    }

    void pressStyle_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<int>("animation");
        // Each output follows its own inputs. Opacity drops to 0.8 when pressed, whatever the
        // theme; the animation lasts 120, or 0 with reduced motion; and the 0.98 scale needs the
        // glass theme, a press and motion allowed together.
        QTest::newRow("glass pressed") << "glass" << false << true << 0.98 << 0.8 << 120;
        QTest::newRow("glass released") << "glass" << false << false << 1.0 << 1.0 << 120;
        QTest::newRow("glass, reduce motion") << "glass" << true << true << 1.0 << 0.8 << 0;
        QTest::newRow("unified pressed") << "unified-workspace" << false << true << 1.0 << 0.8 << 120;
        QTest::newRow("unified, reduce motion") << "unified-workspace" << true << true << 1.0 << 0.8 << 0;
        // The theme name is compared with its case, so "Glass" loses the scale but keeps the
        // opacity and the animation.
        QTest::newRow("Glass in capitals is not glass") << "Glass" << false << true << 1.0 << 0.8 << 120;
    }
    void pressStyle()
    {
        QFETCH(QString, theme);
        QFETCH(bool, reduceMotion);
        QFETCH(bool, pressed);
        QFETCH(double, scale);
        QFETCH(double, opacity);
        QFETCH(int, animation);
        // The outer parentheses are needed because the preprocessor would otherwise split the
        // macro's arguments at the commas inside the braces.
        QCOMPARE(SurfaceRules::pressStyle(theme, reduceMotion, pressed), (PressStyle{scale, opacity, animation}));
    }

    void dateLine_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("line");
        // The locale decides the order and punctuation as well as the words: US English puts the
        // month first, British English the day, German adds a dot, and French has no comma. The
        // whole line is then in capitals.
        QTest::newRow("en_US") << "en_US"
                               << "SATURDAY, MAY 3";
        QTest::newRow("en_GB") << "en_GB"
                               << "SATURDAY, 3 MAY";
        QTest::newRow("de_DE") << "de_DE"
                               << "SAMSTAG, 3. MAI";
        QTest::newRow("fr_FR") << "fr_FR"
                               << "SAMEDI 3 MAI";
    }
    void dateLine()
    {
        QFETCH(QString, locale);
        QFETCH(QString, line);
        // This date is a Saturday, and its one-digit day also shows that no leading zero is added.
        QCOMPARE(todayDateLine(QDate(2025, 5, 3), QLocale(locale)), line);
    }

    void composerAndEditorRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("continues");
        QTest::addColumn<bool>("saves");
        QTest::addColumn<bool>("usable");
        QTest::newRow("empty") << "" << false << false << false;
        // Whitespace is where the three rules part. Blank text can neither continue from the
        // composer nor be saved as a note, but it can still be used in a task, which just needs
        // the text not to be empty.
        QTest::newRow("spaces and newlines") << " \n\t " << false << false << true;
        QTest::newRow("text") << "  plan  " << true << true << true;
    }
    void composerAndEditorRules()
    {
        QFETCH(QString, text);
        QFETCH(bool, continues);
        QFETCH(bool, saves);
        QFETCH(bool, usable);
        QCOMPARE(canContinue(text), continues);
        QCOMPARE(canSaveNote(text), saves);
        QCOMPARE(canUseNoteInTask(text), usable);
    }

    void noteTexts()
    {
        // An empty title keeps its line, which is why three newlines stand in a row, and the
        // spaces around the body are kept.
        QCOMPARE(noteTaskPrompt(QString(), QStringLiteral(" notes ")),
                 QStringLiteral("Help me work through these notes:\n\n\n notes "));
        QCOMPARE(noteTaskPrompt(QStringLiteral("Standup"), QStringLiteral("a\nb")),
                 QStringLiteral("Help me work through these notes:\nStandup\n\na\nb"));
        QCOMPARE(savedNoteTitle(QString()), QStringLiteral("Untitled note"));
        // The fallback title replaces an empty string and nothing else: a title of two spaces is
        // saved unchanged.
        QCOMPARE(savedNoteTitle(QStringLiteral("  ")), QStringLiteral("  "));
    }

    void accountLine()
    {
        QCOMPARE(SurfaceRules::accountLine(WorkspaceSessionState::signedOut()), QStringLiteral("Your account"));
        QCOMPARE(SurfaceRules::accountLine(WorkspaceSessionState()), QStringLiteral("Your account"));
        WorkspaceIdentity identity;
        identity.id = QStringLiteral("u");
        // With just an ID and an email set, the line shows the part of the address before the @
        // sign, with the surrounding spaces removed.
        identity.email = QStringLiteral(" grace@example.com ");
        QCOMPARE(SurfaceRules::accountLine(WorkspaceSessionState::authenticated(identity)), QStringLiteral("grace"));
    }

    // Each tools page lists its rows from one table, and a row's name (or the Unified row's
    // place) says what it does.
    void toolRowsAndWhatTheyDo()
    {
        // Flattens each row to "name=title", so one list comparison covers the order, the names
        // and the titles of a whole table. A row without one of these keys would show as an empty
        // side of the equals sign.
        const auto names = [](const QVariantList &rows) {
            QStringList out;
            for (const QVariant &row : rows)
                out.append(row.toMap().value(QStringLiteral("name")).toString() + QLatin1Char('=')
                           + row.toMap().value(QStringLiteral("title")).toString());
            return out;
        };
        QCOMPARE(names(SurfaceRules::monochromeToolRows()),
                 (QStringList{"agents=Agents & instructions", "skills=Skills", "connected-apps=Connected apps",
                              "workflows=Workflows", "voice=Voice & meetings", "messaging=Messaging", "billing=Billing",
                              "support=Support"}));
        // Counting from zero, row 4 is the voice row. The expected text has a typographic
        // apostrophe, so a straight one in the table would fail.
        QCOMPARE(SurfaceRules::monochromeToolRows().at(4).toMap().value(QStringLiteral("detail")).toString(),
                 QStringLiteral("Talk with Kov AI using your account\u2019s voice controls."));
        QCOMPARE(
            names(SurfaceRules::unifiedToolRows()),
            (QStringList{"connectors=Connectors", "agents=Agents & skills", "skills=Skills", "automations=Automations",
                         "messaging=Messaging", "voice=Voice", "billing=Billing", "support=Support"}));
        QCOMPARE(SurfaceRules::monochromeTool(QStringLiteral("voice")),
                 std::optional(SurfaceRules::Tool::VoiceWithNotes));
        QCOMPARE(SurfaceRules::monochromeTool(QStringLiteral("workflows")),
                 std::optional(SurfaceRules::Tool::Workflows));
        // Monochrome finds a tool by its exact name, so a capital letter is enough to find
        // nothing.
        QCOMPARE(SurfaceRules::monochromeTool(QStringLiteral("Voice")), std::nullopt);
        // Unified finds a tool by its position. Index 3 is "automations", which leads to the
        // workflows tool, so reordering the rows without the lookup would send clicks to the wrong
        // tool. With eight rows, 8 is the first index past the end, and it gives nothing, as does
        // -1.
        QCOMPARE(SurfaceRules::unifiedTool(3), std::optional(SurfaceRules::Tool::Workflows));
        QCOMPARE(SurfaceRules::unifiedTool(8), std::nullopt);
        QCOMPARE(SurfaceRules::unifiedTool(-1), std::nullopt);
    }

    // One keystroke in the task search filters the whole history.
    void benchmarkFilter2000Threads()
    {
        // The threads are built before QBENCHMARK, whose block may run many times, so the measured
        // time covers the filter alone.
        QList<DesktopConversationThread> threads;
        for (int i = 0; i < 2000; ++i)
            threads.append(
                makeThread(QString::number(i), QStringLiteral("Task %1 about the quarterly plan").arg(i),
                           QStringLiteral("Last message of conversation %1, with some preview text to scan").arg(i)));
        // The search text differs in case from the previews and appears in no title, so the 2000
        // matches have to come from the previews with case ignored.
        QBENCHMARK
        {
            filterThreads(threads, QStringLiteral("Preview tex"));
        }
    }
};

// A class with Q_OBJECT that is defined in a .cpp file needs moc's output included in the same
// file, after the class is complete.
KOV_TEST_MAIN(TestSurfaceRules)
#include "tst_surfacerules.moc"
