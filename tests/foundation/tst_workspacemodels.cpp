/*
 * Checks the workspace value types without a window: raw strings parsed by fromRaw() and written
 * back by raw(), colours that follow the stored theme, the prompt built from a skill, and equality
 * and hashing of records. The table-driven tests get their rows from the matching _data() slot.
 * Around each test function, and each row of a table, init() puts fresh shared settings in place
 * and cleanup() takes them away, so a theme chosen in one row can't colour the next. The colour
 * tests depend on this, since they only write to the settings and then ask a tone for its colour.
 */
#include "support/testmain.h"

#include "foundation/torvanesettings.h"
#include "foundation/workspacemodels.h"

class TestWorkspaceModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::prepareEnvironment(); }
    void init() { m_settings = TestSupport::freshSharedSettings(this); }
    void cleanup()
    {
        // The shared pointer is cleared before the object is deleted, so it never points to
        // settings that are already gone.
        TorvaneSettings::setShared(nullptr);
        delete m_settings;
        m_settings = nullptr;
    }

    void rawValues_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("raw");
        // True when fromRaw() must accept the text and raw() must then return it unchanged; false
        // when it must be rejected.
        QTest::addColumn<bool>("known");
        QTest::newRow("section overview") << "section"
                                          << "overview" << true;
        QTest::newRow("section pricing") << "section"
                                         << "pricing" << true;
        // Raw values match by exact case: "overview" is a section, "Overview" is not.
        QTest::newRow("section capitals") << "section"
                                          << "Overview" << false;
        QTest::newRow("tone slate") << "tone"
                                    << "slate" << true;
        QTest::newRow("tone unknown") << "tone"
                                      << "red" << false;
        // Here the raw value is the capitalised display word, so the lower-case form in the next
        // row is the one refused.
        QTest::newRow("load display word") << "load"
                                           << "Drafting" << true;
        QTest::newRow("load lower case") << "load"
                                         << "drafting" << false;
        QTest::newRow("request complete") << "request"
                                          << "Complete" << true;
        QTest::newRow("approval needs review") << "approval"
                                               << "Needs review" << true;
        // The enumerator is called Waiting, but its raw value is "Needs review", so the
        // enumerator's own name must not parse.
        QTest::newRow("approval case name") << "approval"
                                            << "Waiting" << false;
        QTest::newRow("approval other case") << "approval"
                                             << "needs review" << false;
    }
    void rawValues()
    {
        QFETCH(QString, type);
        QFETCH(QString, raw);
        QFETCH(bool, known);
        // Stays empty when fromRaw() refuses the text, which is how a rejected value reaches the
        // comparison below.
        std::optional<QString> back;
        if (type == QLatin1String("section")) {
            if (auto v = WorkspaceSection::fromRaw(raw))
                back = v->raw();
        } else if (type == QLatin1String("tone")) {
            if (auto v = AccentTone::fromRaw(raw))
                back = v->raw();
        } else if (type == QLatin1String("load")) {
            if (auto v = AgentLoad::fromRaw(raw))
                back = v->raw();
        } else if (type == QLatin1String("request")) {
            if (auto v = RequestStatus::fromRaw(raw))
                back = v->raw();
        } else if (type == QLatin1String("approval")) {
            if (auto v = ApprovalState::fromRaw(raw))
                back = v->raw();
        }
        // A failed QCOMPARE returns from the test, so the dereference below is reached only when a
        // value is there.
        QCOMPARE(back.has_value(), known);
        if (known)
            QCOMPARE(*back, raw);
    }

    void displayWords()
    {
        // Two types share the enumerator name Waiting but give different words, so their raw
        // values can't be swapped.
        QCOMPARE(ApprovalState(ApprovalState::Waiting).raw(), QStringLiteral("Needs review"));
        QCOMPARE(RequestStatus(RequestStatus::Waiting).raw(), QStringLiteral("Waiting"));
        QStringList sections;
        for (const auto &s : WorkspaceSection::allCases())
            sections << s.raw();
        // Joining the list checks order, spelling and number of cases in one comparison; a new,
        // moved or renamed case must be changed here too.
        QCOMPARE(sections.join(QLatin1Char(',')),
                 QStringLiteral("overview,agents,requests,approvals,connectors,browser,security,pricing"));
        QStringList tones;
        for (const auto &t : AccentTone::allCases())
            tones << t.raw();
        QCOMPARE(tones.join(QLatin1Char(',')), QStringLiteral("ink,green,blue,clay,gold,mint,slate"));
    }

    void toneColorsFollowStoredTheme()
    {
        // These are read before any style is set, so they hold the colours of the default theme
        // and serve as the reference for the rest of the test.
        const QColor studioInk = AccentTone(AccentTone::Ink).color();
        const QColor studioClay = AccentTone(AccentTone::Clay).color();
        const QColor green = AccentTone(AccentTone::Green).color();

        m_settings->setInterfaceStyle(QStringLiteral("cinematic"));
        const QColor porcelainInk = AccentTone(AccentTone::Ink).color();
        QVERIFY(porcelainInk != studioInk);
        QVERIFY(AccentTone(AccentTone::Clay).color() != studioClay);
        // Green is the same in both themes, so a theme change doesn't have to move every tone.
        QCOMPARE(AccentTone(AccentTone::Green).color(), green);
        // The porcelain theme's ink is a near-black grey.
        QCOMPARE(porcelainInk.red(), porcelainInk.blue());

        // An unknown style name must not fail or keep the previous theme: ink goes back from the
        // porcelain grey to the default colour.
        m_settings->setInterfaceStyle(QStringLiteral("not-a-theme"));
        QCOMPARE(AccentTone(AccentTone::Ink).color(), studioInk);
    }

    void softColorIsColorAtLowOpacity_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("studio") << "studio";
        QTest::newRow("tea house") << "tea-house-sand";
        QTest::newRow("monochrome") << "dovi-monochrome";
    }
    void softColorIsColorAtLowOpacity()
    {
        QFETCH(QString, theme);
        m_settings->setInterfaceStyle(theme);
        for (const AccentTone tone : AccentTone::allCases()) {
            const QColor color = tone.color();
            const QColor soft = tone.softColor();
            QCOMPARE(color.alphaF(), 1.0f);
            // The tolerance allows for QColor's 16-bit alpha, where 0.14 becomes 9175/65535, about
            // 0.140002. An alpha rounded to 8 bits would be 36/255, about 0.1412, and would fail.
            QVERIFY2(qAbs(soft.alphaF() - 0.14f) < 0.001f, qPrintable(tone.raw()));
            // rgb() leaves alpha out, so this compares only the red, green and blue channels.
            QCOMPARE(soft.rgb(), color.rgb());
        }
        // Blue is the brand's dark indigo, not a bright blue; mint and slate are blue-greys.
        const QColor blue = AccentTone(AccentTone::Blue).color();
        // Below 0.3 means a blue channel of at most 76 out of 255. This and the mint check run for
        // every theme in the table.
        QVERIFY(blue.blueF() < 0.3f);
        const QColor mint = AccentTone(AccentTone::Mint).color();
        QVERIFY(mint.red() == mint.green() && mint.blue() > mint.green());
    }

    void skillPrompt_data()
    {
        QTest::addColumn<QString>("tools");
        QTest::addColumn<QString>("prompt");
        // The text opens with the full stop that ends the tools list, so it can follow either
        // expected prompt directly.
        const QString closing = QStringLiteral(". Start by confirming the target and success criteria, then follow the "
                                               "workflow and keep any external or irreversible action behind explicit "
                                               "approval.");
        QTest::newRow("tools given") << "Search, Sheets"
                                     << QStringLiteral("Use the Audit skill from the Growth team. Objective: Find the "
                                                       "gaps. Preferred tools: Search, Sheets")
                + closing;
        // The tools label stays even with nothing to list, so the expected text runs "Preferred
        // tools: . Start by".
        QTest::newRow("empty tools") << ""
                                     << QStringLiteral("Use the Audit skill from the Growth team. Objective: Find the "
                                                       "gaps. Preferred tools: ")
                + closing;
    }
    void skillPrompt()
    {
        QFETCH(QString, tools);
        TorvaneSkill skill;
        skill.id = QStringLiteral("audit");
        skill.title = QStringLiteral("Audit");
        skill.team = QStringLiteral("Growth");
        // The detail brings its own full stop. The expected prompt has just one after "gaps", so
        // the template adds none.
        skill.detail = QStringLiteral("Find the gaps.");
        skill.tools = tools;
        QTEST(skill.agentPrompt(), "prompt");
    }

    void recordEqualityAndHash()
    {
        RequestItem a;
        a.id = QStringLiteral("r1");
        a.status = RequestStatus::Drafting;
        a.progress = 0.0;
        RequestItem b = a;
        // 0.0 and -0.0 compare equal but differ in their bits. Equal records must hash alike under
        // the same seed, so the hash can't be taken from the raw bytes of the number.
        b.progress = -0.0;
        QCOMPARE(a, b);
        QCOMPARE(qHash(a, 7), qHash(b, 7));
        // Progress already compared equal, so the status alone has to make the records differ.
        b.status = RequestStatus::Waiting;
        QVERIFY(a != b);

        ApprovalItem x;
        x.steps = {QStringLiteral("a"), QStringLiteral("b")};
        ApprovalItem y = x;
        // The first two steps match and the third is an empty string, so only the count, 3 against
        // 2, tells the lists apart.
        y.steps = {QStringLiteral("a"), QStringLiteral("b"), QString()};
        QVERIFY(x != y); // lists compare with their count
    }

private:
    // Set by init() and deleted by cleanup(), so it is valid only while a test function runs.
    TorvaneSettings *m_settings = nullptr;
};

QTEST_GUILESS_MAIN(TestWorkspaceModels)
#include "tst_workspacemodels.moc"
