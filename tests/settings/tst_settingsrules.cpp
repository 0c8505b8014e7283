/*
 * Checks the rules behind the settings pane and the support page by calling SettingsRules and
 * SupportPage directly with plain values, with no window involved. Many slots come in pairs: a
 * function ending in _data fills a table, and Qt Test then runs its partner once per row, which
 * fetches the columns by name. The helpers at the top build long texts and agent profiles for
 * those tables. The slots share no state, so their order does not matter, and a new case usually
 * needs just a new row.
 */
#include "foundation/torvanetheme.h"
#include "settings/settingsrules.h"
#include "settings/supportpage.h"
#include "support/testmain.h"

#include <QTest>

namespace {
// Counts whole graphemes, not code units: repeated(accented, 800) is 1600 code units long but 800
// graphemes. A count of zero gives an empty string.
QString repeated(const QString &grapheme, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += grapheme;
    return out;
}

// The two optionals keep "not given" apart from a real value: std::nullopt for defaults differs
// from an empty list, and std::nullopt for customized differs from false. The rows below depend on
// that difference.
AgentInstructionProfile profileWith(const QStringList &instructions, std::optional<QStringList> defaults,
                                    std::optional<bool> customized, const QString &voice = QStringLiteral("alloy"))
{
    AgentInstructionProfile profile;
    profile.id = QStringLiteral("developer");
    profile.name = QStringLiteral("Builder");
    profile.voice = voice;
    profile.instructions = instructions;
    profile.defaultInstructions = std::move(defaults);
    profile.customized = customized;
    return profile;
}

// A family emoji (one grapheme of seven code units... and more) and a letter with a
// combining accent (one grapheme of two code units).
const QString family = QStringLiteral("\U0001F469\u200D\U0001F469\u200D\U0001F467");
// The escape stays decomposed, a plain e followed by U+0301. A precomposed letter would be a
// single code unit and would no longer tell grapheme counting from code unit counting.
const QString accented = QStringLiteral("e\u0301");
} // namespace

class TestSettingsRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The limits that the rows fix together are eight instructions, 800 graphemes per line and
    // 2400 graphemes over all lines. Values have to be streamed in the order in which the columns
    // were added.
    void normalizedInstructions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("markers and outer spaces")
            << QStringLiteral("1. Plan the launch\n- Draft the post\n\n   *   Check the budget   ")
            << QStringList{"Plan the launch", "Draft the post", "Check the budget"};
        QTest::newRow("closing parenthesis and bullet")
            << QStringLiteral("2) Second\n\u2022 Third") << QStringList{"Second", "Third"};
        // A marker counts only with white space after it, so the hyphen in "-dash" and the "3." in
        // "3.14" remain part of the text.
        QTest::newRow("markers without a following space stay text")
            << QStringLiteral("12 apples\n-dash first\n3.14 is pi")
            << QStringList{"12 apples", "-dash first", "3.14 is pi"};
        QTest::newRow("only one marker is removed") << QStringLiteral("- - nested") << QStringList{"- nested"};
        // A \x escape takes in as many hexadecimal digits as follow it. The letters g and h are
        // not such digits, so the vertical tab and form feed escapes end where they should; a
        // letter from a to f there would be swallowed.
        QTest::newRow("every line break") << QStringLiteral("a\rb\r\nc\u2028d\u2029e\u0085f\x0Bg\x0Ch")
                                          << QStringList{"a", "b", "c", "d", "e", "f", "g", "h"};
        QTest::newRow("CR LF counts once") << QStringLiteral("one\r\n\r\ntwo") << QStringList{"one", "two"};
        // The two empty lines use up none of the eight places: nine digits follow them, 1 to 8 are
        // kept and 9 is dropped.
        QTest::newRow("blank and bullet-only lines count for nothing")
            << QStringLiteral("\u2022   \n \t \n1\n2\n3\n4\n5\n6\n7\n8\n9")
            << QStringList{"1", "2", "3", "4", "5", "6", "7", "8"};
        // With no space after it the hyphen is not a marker and stays as text. The last row has "
        // - " instead, where the trailing space makes it a marker with nothing behind it, so
        // trimming the line before looking for the marker would break that row.
        QTest::newRow("a lone bullet is an instruction") << QStringLiteral("-") << QStringList{"-"};
        QTest::newRow("ten lines keep eight") << QStringLiteral("l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\nl10")
                                              << QStringList{"l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8"};
        QTest::newRow("a long line is cut to 800")
            << repeated(QStringLiteral("x"), 1000) << QStringList{repeated(QStringLiteral("x"), 800)};
        // Each family is eight UTF-16 code units, so the expected line holds 6400 of them. Cutting
        // by code units would keep 100 families instead of 800.
        QTest::newRow("800 graphemes of emoji, not 800 code units")
            << repeated(family, 900) << QStringList{repeated(family, 800)};
        // Three full lines use the whole budget, 3 x 800 = 2400, so the fourth line and even the
        // short fifth one are left out.
        QTest::newRow("2400 graphemes with combining marks, then nothing more")
            << repeated(accented, 800) + u'\n' + repeated(accented, 800) + u'\n' + repeated(accented, 800)
                + QStringLiteral("\n") + repeated(accented, 800) + QStringLiteral("\nshort")
            << QStringList{repeated(accented, 800), repeated(accented, 800), repeated(accented, 800)};
        // The first three lines take 800 + 800 + 700 = 2300 graphemes, which leaves 100 for the
        // 300 emoji. The budget is then spent and the final x is dropped.
        QTest::newRow("the last line is cut to the remaining budget")
            << repeated(QStringLiteral("a"), 800) + u'\n' + repeated(QStringLiteral("b"), 800) + u'\n'
                + repeated(QStringLiteral("c"), 700) + u'\n' + repeated(family, 300) + QStringLiteral("\nx")
            << QStringList{repeated(QStringLiteral("a"), 800), repeated(QStringLiteral("b"), 800),
                           repeated(QStringLiteral("c"), 700), repeated(family, 100)};
        QTest::newRow("nothing usable") << QStringLiteral(" \n\u2028 - \n") << QStringList{};
    }

    void normalizedInstructions()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(SettingsRules::normalizedInstructions(text), expected);
    }

    void saveAndRestoreEnablement_data()
    {
        QTest::addColumn<QString>("editorText");
        QTest::addColumn<bool>("inFlight");
        QTest::addColumn<bool>("canSave");

        QTest::newRow("changed") << QStringLiteral("New rule") << false << true;
        QTest::newRow("changed, another save in flight") << QStringLiteral("New rule") << true << false;
        // The editor text is normalised before it is compared: the hyphen, the blank line and the
        // "2." go, which leaves the two lines the profile already has, so there is nothing to
        // save.
        QTest::newRow("same lines with bullets and spacing")
            << QStringLiteral("- Keep it short.\n\n  2. Cite sources ") << false << false;
        // An editor without a usable line cannot be saved, although its text differs from the
        // profile's.
        QTest::newRow("nothing usable") << QStringLiteral(" \n - ") << false << false;
    }

    void saveAndRestoreEnablement()
    {
        QFETCH(QString, editorText);
        QFETCH(bool, inFlight);
        QFETCH(bool, canSave);
        // With no flag set, the difference between instructions and defaults makes this profile
        // customized. Restoring is therefore possible in each row, and only a save in flight
        // blocks it.
        const AgentInstructionProfile profile
            = profileWith({"Keep it short.", "Cite sources"}, QStringList{"Be helpful."}, std::nullopt);
        QCOMPARE(SettingsRules::canSaveInstructions(profile, editorText, inFlight), canSave);
        QCOMPARE(SettingsRules::canRestoreInstructions(profile, inFlight), !inFlight);
    }

    void customizationAndCaption_data()
    {
        QTest::addColumn<AgentInstructionProfile>("profile");
        QTest::addColumn<bool>("customized");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("restores");

        // With neither flag nor defaults there is nothing to compare with, so the profile counts
        // as not customized and its own lines serve as the ones to restore.
        QTest::newRow("no flag, no defaults") << profileWith({"a"}, std::nullopt, std::nullopt) << false
                                              << QStringLiteral("Alloy voice") << QStringList{"a"};
        QTest::newRow("no flag, lines differ from defaults")
            << profileWith({"a"}, QStringList{"b"}, std::nullopt) << true << QStringLiteral("Custom \u00B7 Alloy voice")
            << QStringList{"b"};
        QTest::newRow("no flag, lines equal defaults") << profileWith({"a"}, QStringList{"a"}, std::nullopt) << false
                                                       << QStringLiteral("Alloy voice") << QStringList{"a"};
        // The lines equal the defaults, so comparing them would say false; the explicit true
        // overrides that.
        QTest::newRow("the service's flag wins") << profileWith({"a"}, QStringList{"a"}, true) << true
                                                 << QStringLiteral("Custom \u00B7 Alloy voice") << QStringList{"a"};
        // Both words change case: the first letter goes up and the rest goes down, so "SEA"
        // becomes "Sea".
        QTest::newRow("each word capitalised") << profileWith({"a"}, std::nullopt, false, QStringLiteral("deep SEA"))
                                               << false << QStringLiteral("Deep Sea voice") << QStringList{"a"};
    }

    void customizationAndCaption()
    {
        QFETCH(AgentInstructionProfile, profile);
        QFETCH(bool, customized);
        QFETCH(QString, caption);
        QFETCH(QStringList, restores);
        QCOMPARE(SettingsRules::isCustomized(profile), customized);
        QCOMPARE(SettingsRules::profileCaption(profile), caption);
        QCOMPARE(SettingsRules::defaultsToRestore(profile), restores);
        // With no save in flight, restoring is offered exactly when the profile is customized, so
        // the one expected value serves both checks.
        QCOMPARE(SettingsRules::canRestoreInstructions(profile, false), customized);
    }

    void keyControls_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("canSave");
        QTest::newRow("typed key") << true << QStringLiteral("sk-123") << false << true;
        // White space of any kind in this row does not count as a key, so the typed text is judged
        // after trimming.
        QTest::newRow("only spaces and line breaks") << true << QStringLiteral("  \n\t\r\n ") << false << false;
        QTest::newRow("signed out") << false << QStringLiteral("sk-123") << false << false;
        QTest::newRow("a keyring job runs") << true << QStringLiteral("sk-123") << true << false;
    }

    void keyControls()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, typed);
        QFETCH(bool, running);
        QFETCH(bool, canSave);
        QCOMPARE(SettingsRules::canSaveKey(signedIn, typed, running), canSave);
        // Removal needs a saved key and no running job. It does not look at the typed text, so the
        // table's other columns play no part here.
        QCOMPARE(SettingsRules::canRemoveKey(true, running), !running);
        QVERIFY(!SettingsRules::canRemoveKey(false, false));
    }

    void keyStatusTexts()
    {
        // Being signed out wins over a saved key: the second argument is true here and the text
        // still asks for a sign-in.
        QCOMPARE(SettingsRules::keyStatusText(false, true), QStringLiteral("Sign in before saving a local API key."));
        QCOMPARE(SettingsRules::keyStatusText(true, true),
                 QStringLiteral("API key saved in your keyring for this account."));
        QCOMPARE(SettingsRules::keyStatusText(true, false), QStringLiteral("No API key saved for this account."));
    }

    void currentUserID()
    {
        WorkspaceIdentity identity;
        identity.id = QStringLiteral("user-7");
        QCOMPARE(SettingsRules::currentUserID(WorkspaceSessionState::authenticated(identity)),
                 std::optional<QString>(QStringLiteral("user-7")));
        // An authenticated session with an empty id counts as having no user, so no caller gets an
        // empty string to use as an account.
        identity.id.clear();
        QVERIFY(!SettingsRules::currentUserID(WorkspaceSessionState::authenticated(identity)));
        QVERIFY(!SettingsRules::currentUserID(WorkspaceSessionState::checking()));
        QVERIFY(!SettingsRules::currentUserID(WorkspaceSessionState::unavailable(QStringLiteral("down"))));
    }

    void providerTexts_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("captionStart");
        // Qt Test turns plain string literals into QString when they are streamed, so they fit the
        // QString columns.
        QTest::newRow("auto") << "auto"
                              << "Auto"
                              << "Kov AI chooses among 5.6 SOL";
        QTest::newRow("openai")
            << "openai"
            << "OpenAI"
            << "New hosted messages use the OpenAI model and reasoning effort saved in your account\u2019s";
        QTest::newRow("anthropic") << "anthropic"
                                   << "Fable 5"
                                   << "New agent messages are sent explicitly to Anthropic Fable 5.";
        QTest::newRow("cursor") << "cursor"
                                << "Cursor Composer"
                                << "New agent messages use Cursor Composer through Kov AI's isolated";
    }

    void providerTexts()
    {
        QFETCH(QString, raw);
        QFETCH(QString, name);
        QFETCH(QString, captionStart);
        // The result is dereferenced at once, so the rows may hold only raw values that fromRaw
        // accepts.
        const TorvaneModelProvider provider = *TorvaneModelProvider::fromRaw(raw);
        QCOMPARE(SettingsRules::activeSelectionName(provider), name);
        // Only the start of the caption is compared; wording after it can change without touching
        // the table.
        QVERIFY(SettingsRules::providerCaption(provider).startsWith(captionStart));
    }

    void addresses_data()
    {
        QTest::addColumn<QUrl>("base");
        QTest::addColumn<QUrl>("watch");
        QTest::addColumn<QUrl>("models");
        // The path is replaced while scheme, host and port 8787 stay. The thread query and the
        // fragment of the base must not reach either result.
        QTest::newRow("stand-in with a port")
            << QUrl("http://127.0.0.1:8787/agent?thread=1#top") << QUrl("http://127.0.0.1:8787/monitor.html")
            << QUrl("http://127.0.0.1:8787/workspace?settings=models");
        QTest::newRow("production") << QUrl("https://app.kov.ai/agent") << QUrl("https://app.kov.ai/monitor.html")
                                    << QUrl("https://app.kov.ai/workspace?settings=models");
    }

    void addresses()
    {
        QFETCH(QUrl, base);
        QFETCH(QUrl, watch);
        QFETCH(QUrl, models);
        QCOMPARE(SettingsRules::watchAgentURL(base), watch);
        QCOMPARE(SettingsRules::modelSettingsURL(base), models);
        QCOMPARE(SettingsRules::createKeyURL(), QUrl("https://platform.openai.com/api-keys"));
    }

    void unknownThemeSelectsTheFirst()
    {
        // A stored id that matches no theme falls back to a valid one, while a known id comes back
        // unchanged.
        QCOMPARE(SettingsRules::selectedThemeID(QStringLiteral("sepia")), TorvaneTheme(TorvaneTheme::WashiStudio).id());
        QCOMPARE(SettingsRules::selectedThemeID(QStringLiteral("cinematic")), QStringLiteral("cinematic"));
    }

    void diagnostics_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("shown");
        // The query and fragment can carry codes and tokens, and the diagnostics text is meant to
        // be passed on, so both must be gone from it.
        QTest::newRow("query and fragment dropped") << "https://app.kov.ai/agent?code=secret&x=1#token=abc"
                                                    << "https://app.kov.ai/agent";
        QTest::newRow("user info dropped") << "https://ada:pw@app.kov.ai/agent"
                                           << "https://app.kov.ai/agent";
        QTest::newRow("port kept") << "http://127.0.0.1:8787/page.html?view=contact"
                                   << "http://127.0.0.1:8787/page.html";
        // An address with the app's own scheme passes through whole, and an empty one leaves its
        // line with nothing after the label.
        QTest::newRow("display address") << "torvane://home"
                                         << "torvane://home";
        QTest::newRow("empty") << ""
                               << "";
    }

    void diagnostics()
    {
        QFETCH(QString, address);
        QFETCH(QString, shown);
        QCOMPARE(SupportPage::diagnosticsText(QStringLiteral("development"), QStringLiteral("Support"), address, 2),
                 QStringLiteral("Kov AI Desktop\nVersion: development\nSurface: Support\nCurrent URL: ") + shown
                     + QStringLiteral("\nBrowser tabs: 2"));
    }

    void supportAddresses()
    {
        // Comparing the encoded bytes fixes the exact escapes: spaces in the subject must be %20,
        // since mail programs may show a plus sign as it is.
        QCOMPARE(SupportPage::supportMailURL().toEncoded(),
                 QByteArray("mailto:support@kov.ai?subject=Kov%20AI%20Desktop%20Support"));
        QCOMPARE(SupportPage::helpCenterURL(), QUrl("https://kov.ai/page.html?view=contact"));
    }
};

// The moc include after this line is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the meta-object code would be missing when linking.
KOV_TEST_MAIN(TestSettingsRules)
#include "tst_settingsrules.moc"
