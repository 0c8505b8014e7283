/*
 * Checks the decisions made when account preferences change: what to store locally, what to send
 * to the account, which script to run in the page, and how to read the service's reply. Most tests
 * are tables, where a _data slot fills rows and the slot of the same name fetches them one at a
 * time. Themes fall into two groups throughout, synchronised ones such as studio and local-only
 * ones such as glass, and the expected results follow from which group the old and new style are
 * in. Scripts are run in a QJSEngine with a hand-made window object, so their effect is tested as
 * well as their text.
 */
#include "account/preferencerules.h"

#include <QJSEngine>
#include <QTest>

#include <functional>

namespace {

using Mutation = std::function<void(DesktopAccountPreferences &)>;

// The id doubles as the name, and voice and role are fixed, since the payload test varies only the
// id and the instructions.
AgentInstructionProfile profile(const QString &id, const QStringList &instructions)
{
    AgentInstructionProfile p;
    p.id = id;
    p.name = id;
    p.voice = QStringLiteral("calm");
    p.role = QStringLiteral("helper");
    p.instructions = instructions;
    return p;
}

DesktopAPIResult reply(int status, const QByteArray &body)
{
    return DesktopAPIResponse{body, status};
}

// Both arguments are pasted in without JSON escaping, so they must not contain quotes or
// backslashes. The profile has exactly one instruction line.
const QByteArray profileJson(const char *id, const char *line)
{
    return QByteArray(R"({"id":")") + id + R"(","name":"N","voice":"v","role":"r","instructions":[")" + line + "\"]}";
}

} // namespace

// QTest keeps table cells as QVariant values, so these types must be known to the meta-type system
// before addColumn and QFETCH use them. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Mutation)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestPreferenceRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void themeBookkeeping_data()
    {
        QTest::addColumn<QString>("currentStyle");
        QTest::addColumn<Mutation>("mutation");
        QTest::addColumn<std::optional<QString>>("account");
        QTest::addColumn<std::optional<QString>>("storedFallback");
        QTest::addColumn<std::optional<QString>>("storedUserID");
        QTest::addColumn<bool>("removesUserID");
        QTest::addColumn<bool>("localSwap");

        // Serves two purposes in the rows: as the account it means signed out, as an expected
        // value it means that nothing is to be stored.
        const std::optional<QString> none;
        const std::optional<QString> accountA = QStringLiteral("A");
        // Captures the pointer by value because the mutation runs later, after this function has
        // returned. That works for string literals, which live as long as the program.
        auto style = [](const char *s) {
            return Mutation([s](DesktopAccountPreferences &p) { p.interfaceStyle = QString::fromLatin1(s); });
        };

        // Leaving a synchronised theme for a local-only one records the old style as the fallback
        // and the account that made the choice: studio to glass under A stores studio and A.
        QTest::newRow("studio to glass, signed in")
            << QStringLiteral("studio") << style("glass") << accountA
            << std::optional<QString>(QStringLiteral("studio")) << accountA << false << true;
        // Returning to a synchronised theme stores nothing and asks for the recorded account to be
        // removed. It still counts as a local swap because one side of the change is local-only.
        QTest::newRow("glass back to studio")
            << QStringLiteral("glass") << style("studio") << accountA << none << none << true << true;
        // No new fallback here: storing glass would replace the synchronised style remembered
        // earlier with one the account must not receive. The account id is stored again all the
        // same.
        QTest::newRow("between two local-only themes keeps the fallback")
            << QStringLiteral("glass") << style("unified-workspace") << accountA << none << accountA << false << true;
        // While signed out the id to store is an empty string, not an absent value, so a write is
        // still asked for.
        QTest::newRow("local-only theme while signed out")
            << QStringLiteral("washi-ember") << style("dovi-monochrome") << none
            << std::optional<QString>(QStringLiteral("washi-ember")) << std::optional<QString>(QString()) << false
            << true;
        QTest::newRow("between synchronised themes")
            << QStringLiteral("studio") << style("tea-house-sand") << accountA << none << none << true << false;
        // The unknown style is treated like a synchronised one, yet it is remembered as it stands:
        // the fallback is neon, not studio.
        QTest::newRow("unknown style counts as studio")
            << QStringLiteral("neon") << style("glass") << accountA << std::optional<QString>(QStringLiteral("neon"))
            << accountA << false << true;
        // The style is the same before and after, so there is no bookkeeping at all, although the
        // current theme is local-only.
        QTest::newRow("a switch while on a local-only theme")
            << QStringLiteral("glass") << Mutation([](DesktopAccountPreferences &p) { p.showInspector = false; })
            << accountA << none << none << false << false;
        // The fallback and the account are stored as for a plain theme change, but the second
        // changed field means it is no longer a purely local swap.
        QTest::newRow("theme and a switch together are sent")
            << QStringLiteral("studio") << Mutation([](DesktopAccountPreferences &p) {
                   p.interfaceStyle = QStringLiteral("glass");
                   p.dailyBriefEnabled = false;
               })
            << accountA << std::optional<QString>(QStringLiteral("studio")) << accountA << false << false;
    }

    void themeBookkeeping()
    {
        QFETCH(QString, currentStyle);
        QFETCH(Mutation, mutation);
        QFETCH(std::optional<QString>, account);
        QFETCH(std::optional<QString>, storedFallback);
        QFETCH(std::optional<QString>, storedUserID);
        QFETCH(bool, removesUserID);
        QFETCH(bool, localSwap);

        // The updated record starts as a copy, so the two differ only in what the mutation
        // touched. Mutations that set one field can therefore test the swap flag precisely.
        DesktopAccountPreferences current;
        current.interfaceStyle = currentStyle;
        DesktopAccountPreferences updated = current;
        mutation(updated);
        const PreferenceRules::ThemeBookkeeping decision = PreferenceRules::themeBookkeeping(current, updated, account);
        QCOMPARE(decision.storeSyncFallback, storedFallback);
        QCOMPARE(decision.storeUnifiedThemeUserID, storedUserID);
        QCOMPARE(decision.removeUnifiedThemeUserID, removesUserID);
        QCOMPARE(decision.isLocalThemeSwap, localSwap);
    }

    void accountNeverReceivesLocalOnlyStyle_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<std::optional<QString>>("fallback");
        QTest::addColumn<QString>("sent");
        QTest::newRow("fallback stored") << QStringLiteral("glass")
                                         << std::optional<QString>(QStringLiteral("tea-house-sand"))
                                         << QStringLiteral("tea-house-sand");
        // With a local-only style and no stored fallback, studio is sent, so the account still
        // gets a synchronised style.
        QTest::newRow("no fallback") << QStringLiteral("dovi-monochrome") << std::optional<QString>()
                                     << QStringLiteral("studio");
        QTest::newRow("synchronised style as is")
            << QStringLiteral("washi-ember") << std::optional<QString>(QStringLiteral("studio"))
            << QStringLiteral("washi-ember");
        // Only styles known to be local-only are replaced. An id that is not recognised passes
        // through unchanged, even without a fallback.
        QTest::newRow("unknown id sent as is")
            << QStringLiteral("neon") << std::optional<QString>() << QStringLiteral("neon");
    }

    void accountNeverReceivesLocalOnlyStyle()
    {
        QFETCH(QString, style);
        QFETCH(std::optional<QString>, fallback);
        QFETCH(QString, sent);
        DesktopAccountPreferences p;
        p.interfaceStyle = style;
        QCOMPARE(PreferenceRules::syncablePreferences(p, fallback).interfaceStyle, sent);
    }

    void preferencesBody()
    {
        DesktopAccountPreferences p;
        p.showInspector = false;
        p.modelProvider = QStringLiteral("cursor");
        // A comparison of bytes, so key order and the absence of white space count too. The fields
        // not set above show the record's defaults, so changing a default or adding a field breaks
        // this test.
        QCOMPARE(
            PreferenceRules::preferencesRequestBody(p),
            QByteArray(R"({"preferences":{"interfaceStyle":"studio","showInspector":false,"dailyBriefEnabled":true,)"
                       R"("useOpenAIFallback":true,"autoModelHandoffEnabled":true,"requireApprovalForSpend":true,)"
                       R"("requireApprovalForCustomerMessages":true,"modelProvider":"cursor"}})"));
    }

    void signedOutDefaults()
    {
        DesktopAccountPreferences expected;
        // Only style and provider are named. The whole record is compared, so the other fields
        // must equal those of a default-constructed one.
        expected.interfaceStyle = QStringLiteral("studio");
        expected.modelProvider = QStringLiteral("auto");
        QCOMPARE(PreferenceRules::signedOutDefaults(), expected);
    }

    // The scripts run in a JavaScript engine with and without the page's hooks.
    void modelProviderScript_data()
    {
        QTest::addColumn<int>("provider");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("title");
        QTest::newRow("auto") << int(TorvaneModelProvider::Automatic) << QStringLiteral("auto")
                              << QStringLiteral("Auto");
        QTest::newRow("openai") << int(TorvaneModelProvider::OpenAI) << QStringLiteral("openai")
                                << QStringLiteral("OpenAI");
        QTest::newRow("anthropic") << int(TorvaneModelProvider::Anthropic) << QStringLiteral("anthropic")
                                   << QStringLiteral("Fable 5");
        QTest::newRow("cursor") << int(TorvaneModelProvider::Cursor) << QStringLiteral("cursor")
                                << QStringLiteral("Cursor Composer");
    }

    void modelProviderScript()
    {
        QFETCH(int, provider);
        QFETCH(QString, mode);
        QFETCH(QString, title);
        const QString script = PreferenceRules::modelProviderSelectionScript(
            TorvaneModelProvider(TorvaneModelProvider::Value(provider)));

        // The window exists but lacks the hook. The script must answer "missing" rather than
        // throw, since an uncaught error would make evaluate return the error instead.
        QJSEngine bare;
        bare.globalObject().setProperty(QStringLiteral("window"), bare.newObject());
        QCOMPARE(bare.evaluate(script).toString(), QStringLiteral("missing"));

        QJSEngine page;
        // The hook keeps its argument in window.seen, so mode and title can be read back after the
        // script has run. Until then seen is null.
        page.evaluate(QStringLiteral(
            "var window = { seen: null, torvaneDesktopSetModelProvider: function (s) { window.seen = s; } };"));
        QCOMPARE(page.evaluate(script).toString(), QStringLiteral("selected"));
        QCOMPARE(page.evaluate(QStringLiteral("window.seen.mode")).toString(), mode);
        QCOMPARE(page.evaluate(QStringLiteral("window.seen.title")).toString(), title);
    }

    void themeScript()
    {
        // The && guard makes the script do nothing on a page that has not defined the function,
        // where a bare call would throw.
        QCOMPARE(PreferenceRules::themeApplicationScript(TorvaneTheme(TorvaneTheme::Glass)),
                 QStringLiteral("window.torvaneApplyDesktopTheme && window.torvaneApplyDesktopTheme('glass')"));
        QJSEngine page;
        page.evaluate(QStringLiteral(
            "var window = { applied: '', torvaneApplyDesktopTheme: function (t) { window.applied = t; } };"));
        page.evaluate(PreferenceRules::themeApplicationScript(TorvaneTheme(TorvaneTheme::TeaHouseSand)));
        QCOMPARE(page.evaluate(QStringLiteral("window.applied")).toString(), QStringLiteral("tea-house-sand"));
        QCOMPARE(PreferenceRules::themeForStyle(QStringLiteral("neon")), TorvaneTheme(TorvaneTheme::WashiStudio));
    }

    // ---- Agent instructions

    void instructionPayload()
    {
        // Lines are trimmed, and those left empty are dropped: three lines go in and one comes
        // out.
        const QStringList cleaned = PreferenceRules::cleanedInstructionLines(
            {QStringLiteral("  \n"), QStringLiteral("  Be brief. "), QString()});
        QCOMPARE(cleaned, QStringList{QStringLiteral("Be brief.")});
        const QList<AgentInstructionProfile> profiles = {
            profile(QStringLiteral("main"), {QStringLiteral(" keep me ")}),
            profile(QStringLiteral("ads"), {QStringLiteral("old")}),
        };
        // Only the named agent gets the new lines. The other profile goes along with its text
        // untouched, spaces included, and each entry carries just id and instructions. value_or
        // turns a missing payload into a failed comparison.
        QCOMPARE(
            PreferenceRules::agentInstructionPayload(profiles, QStringLiteral("ads"), cleaned).value_or(QByteArray()),
            QByteArray(R"({"agentInstructions":[{"id":"main","instructions":[" keep me "]},)"
                       R"({"id":"ads","instructions":["Be brief."]}]})"));
        // Ids are matched with regard to case, so "Ads" finds no profile and no payload is built.
        QVERIFY(!PreferenceRules::agentInstructionPayload(profiles, QStringLiteral("Ads"), cleaned));
    }

    void instructionReply_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error"); // empty: saved
        const QByteArray list = "[" + profileJson("main", "a") + "," + profileJson("ads", "Be brief.") + "]";
        QTest::newRow("saved") << 200 << QByteArray("{\"ok\":true,\"agentInstructions\":" + list + "}") << QString();
        // A reply that says ok but does not list the edited agent counts as a failure, because
        // there is no saved profile to return.
        QTest::newRow("list without the agent")
            << 200 << QByteArray("{\"ok\":true,\"agentInstructions\":[" + profileJson("main", "a") + "]}")
            << QStringLiteral("Agent instructions could not be saved.");
        QTest::newRow("ok false with error")
            << 200 << QByteArray(R"({"ok":false,"error":"Too long."})") << QStringLiteral("Too long.");
        QTest::newRow("no list") << 200 << QByteArray(R"({"ok":true})")
                                 << QStringLiteral("Agent instructions could not be saved.");
        // The body is the one from the saved row. The 500 status alone turns it into a failure.
        QTest::newRow("error status") << 500 << QByteArray("{\"ok\":true,\"agentInstructions\":" + list + "}")
                                      << QStringLiteral("Agent instructions could not be saved.");
        QTest::newRow("missing ok") << 200 << QByteArray("{\"agentInstructions\":" + list + "}")
                                    << QStringLiteral(
                                           "Kov AI could not read the account service's reply (missing key \"ok\").");
    }

    void instructionReply()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        // On success the outcome holds the saved profile of ads and the full list of two. On
        // failure it holds an error and no list, so a failed save offers nothing to replace the
        // known profiles with.
        const auto outcome = PreferenceRules::interpretInstructionReply(reply(status, body), QStringLiteral("ads"));
        if (error.isEmpty()) {
            QVERIFY(std::holds_alternative<AgentInstructionProfile>(outcome.result));
            QCOMPARE(std::get<AgentInstructionProfile>(outcome.result).instructions,
                     QStringList{QStringLiteral("Be brief.")});
            QVERIFY(outcome.profiles);
            QCOMPARE(outcome.profiles->size(), 2);
        } else {
            QVERIFY(std::holds_alternative<DesktopAPIRequestError>(outcome.result));
            QCOMPARE(std::get<DesktopAPIRequestError>(outcome.result).description(), error);
            QVERIFY(!outcome.profiles);
        }
    }
};

QTEST_GUILESS_MAIN(TestPreferenceRules)
#include "tst_preferencerules.moc"
