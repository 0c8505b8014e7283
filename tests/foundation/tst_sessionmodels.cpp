/*
 * Tests the value types behind sign-in, account preferences, agent profiles, pending prompts,
 * conversation history and voice access. Most slots take rows from a _data function, build or
 * decode one record, and compare the texts and fields derived from it. Decoders return a result
 * that holds either a value or an error text, so ok() is checked before the value is read. Two
 * slots load small QML components to prove that the records can be read from there. Settings tests
 * share one store through m_settings, which is set up before and torn down after every slot run,
 * each data row included.
 */
#include "support/testmain.h"

#include "foundation/sessionmodels.h"
#include "foundation/text.h"
#include "foundation/torvanesettings.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSettings>

namespace {

// The id is the same for every identity made here, so two of them differ only in the fields a test
// passes or changes.
WorkspaceIdentity identity(const QString &name, const QString &email, const QString &provider = QStringLiteral("email"))
{
    WorkspaceIdentity id;
    id.id = QStringLiteral("usr_1");
    id.name = name;
    id.email = email;
    id.authProvider = provider;
    return id;
}

} // namespace

class TestSessionModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::prepareEnvironment(); }
    // Qt Test calls this before each data row as well, so a value stored by one row cannot reach
    // the next.
    void init() { m_settings = TestSupport::freshSharedSettings(this); }
    void cleanup()
    {
        // The shared pointer is cleared before the object is deleted; the other order would leave
        // it pointing at freed memory for a moment.
        TorvaneSettings::setShared(nullptr);
        delete m_settings;
        m_settings = nullptr;
    }

    // The display name is the trimmed name, else a part of the e-mail address, else a fixed text.
    // The detail is the trimmed e-mail address, else "Signed in". The initials follow from the
    // display name, so a fallback name changes them too.
    void identityTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("initials");

        QTest::newRow("blank name, blank e-mail") << "  \t"
                                                  << "   "
                                                  << "Kov AI user"
                                                  << "Signed in"
                                                  << "KA";
        // Initials come from the first two words only: ada and lovelace give AL, and byron adds
        // nothing. Runs of spaces between words do not produce empty words.
        QTest::newRow("outer spaces trimmed, inner spacing kept") << "  ada   lovelace  byron \n"
                                                                  << "ada@example.com"
                                                                  << "ada   lovelace  byron"
                                                                  << "ada@example.com"
                                                                  << "AL";
        QTest::newRow("one word gives one initial") << "grace"
                                                    << ""
                                                    << "grace"
                                                    << "Signed in"
                                                    << "G";
        QTest::newRow("e-mail local part") << ""
                                           << "  hopper@example.com "
                                           << "hopper"
                                           << "hopper@example.com"
                                           << "H";
        // With nothing before the @, the first non-empty piece is used, here example.com. A dot
        // does not split words, so there is one initial, E. The detail still shows the whole
        // address.
        QTest::newRow("e-mail without local part") << ""
                                                   << "@example.com"
                                                   << "example.com"
                                                   << "@example.com"
                                                   << "E";
        // Splitting "@@" leaves no usable piece, so the name falls back to the fixed text, while
        // the detail keeps the address as given.
        QTest::newRow("e-mail of at-signs only") << ""
                                                 << "@@"
                                                 << "Kov AI user"
                                                 << "@@"
                                                 << "KA";
        // An initial is a whole visible character. The first is an e plus a combining accent, the
        // second an emoji joined from two code points, five UTF-16 units long. Taking the first
        // QChar of each word would drop the accent and cut a surrogate pair in half.
        QTest::newRow("initials are graphemes") << QStringLiteral("e\u0301lodie \U0001F469\u200D\U0001F4BB") << ""
                                                << QStringLiteral("e\u0301lodie \U0001F469\u200D\U0001F4BB")
                                                << "Signed in" << QStringLiteral("E\u0301\U0001F469\u200D\U0001F4BB");
        QTest::newRow("non-breaking space splits words")
            << QStringLiteral("zoë\u00A0quinn") << "" << QStringLiteral("zoë\u00A0quinn") << "Signed in"
            << "ZQ";
    }
    void identityTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, email);
        const WorkspaceIdentity id = identity(name, email);
        // QTEST compares with the named column of the current row, so the expected texts need no
        // QFETCH.
        QTEST(id.displayName(), "displayName");
        QTEST(id.detail(), "detail");
        QTEST(id.initials(), "initials");
    }

    // The provider is matched without regard to case but is not trimmed: GOOGLE is recognised and
    // " google" is not. Whatever is not recognised, empty text included, reads as Email.
    void signInMethod_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("method");
        QTest::newRow("google in capitals") << "GOOGLE"
                                            << "Google";
        QTest::newRow("apple") << "apple"
                               << "Apple";
        QTest::newRow("password") << "password"
                                  << "Email and password";
        QTest::newRow("email") << "email"
                               << "Email";
        QTest::newRow("empty") << ""
                               << "Email";
        QTest::newRow("unknown") << "github"
                                 << "Email";
        QTest::newRow("untrimmed is not matched") << " google"
                                                  << "Email";
    }
    void signInMethod()
    {
        QFETCH(QString, provider);
        QTEST(identity(QStringLiteral("A"), QString(), provider).signInMethod(), "method");
    }

    void sessionStateEquality()
    {
        const WorkspaceIdentity ada = identity(QStringLiteral("Ada"), QStringLiteral("ada@example.com"));
        WorkspaceIdentity otherProvider = ada;
        otherProvider.authProvider = QStringLiteral("google");

        // A default-constructed state means that the session is still being checked, not that the
        // user is signed out.
        QCOMPARE(WorkspaceSessionState(), WorkspaceSessionState::checking());
        QCOMPARE(WorkspaceSessionState::authenticated(ada), WorkspaceSessionState::authenticated(ada));
        // The two identities share id, name and e-mail address and differ only in the provider, so
        // equality has to look at the whole identity and not just at its id.
        QVERIFY(WorkspaceSessionState::authenticated(ada) != WorkspaceSessionState::authenticated(otherProvider));
        QCOMPARE(WorkspaceSessionState::unavailable(QStringLiteral("down")),
                 WorkspaceSessionState::unavailable(QStringLiteral("down")));
        QVERIFY(WorkspaceSessionState::unavailable(QStringLiteral("down"))
                != WorkspaceSessionState::unavailable(QStringLiteral("Down")));
        // With a null message there is no payload to tell these two apart, so the kind must take
        // part in the comparison.
        QVERIFY(WorkspaceSessionState::unavailable(QString()) != WorkspaceSessionState::signedOut());
        QVERIFY(WorkspaceSessionState::checking() != WorkspaceSessionState::signedOut());
        // An empty identity is still an account; it is not the signed-out state.
        QVERIFY(WorkspaceSessionState::authenticated(WorkspaceIdentity()) != WorkspaceSessionState::signedOut());
        // Each accessor can be called in any of these states: the part that a state does not carry
        // comes back empty.
        QCOMPARE(WorkspaceSessionState::authenticated(ada).message(), QString());
        QCOMPARE(WorkspaceSessionState::unavailable(QStringLiteral("down")).identity(), WorkspaceIdentity());
    }

    void qmlReadsStatesAndIdentity()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The state arrives as a plain var, so its properties are looked up by name at run time.
        // The import of Kov supplies the enum names used in the comparisons.
        component.setData(R"(
            import QtQml
            import Kov
            QtObject {
                property var state
                property bool signedIn: state.kind === WorkspaceSessionState.Authenticated
                property string shown: state.identity.displayName
                property string initials: state.identity.initials
                property bool readySignal: DesktopSurfaceSignal.Ready === 1
            })",
                          QUrl(QStringLiteral("qrc:/test.qml")));
        // A mistake in the QML text or a failed import shows up here, with the engine's own
        // message as the failure text.
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        const auto state = WorkspaceSessionState::authenticated(identity(QStringLiteral("Ada Lovelace"), QString()));
        // Initial properties are set before the bindings are first evaluated. Setting state after
        // creation would let state.kind run against an undefined value first.
        std::unique_ptr<QObject> object(
            component.createWithInitialProperties({{QStringLiteral("state"), QVariant::fromValue(state)}}));
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("signedIn").toBool(), true);
        QCOMPARE(object->property("shown").toString(), QStringLiteral("Ada Lovelace"));
        QCOMPARE(object->property("initials").toString(), QStringLiteral("AL"));
        QCOMPARE(object->property("readySignal").toBool(), true);
    }

    void qmlReadsHistoryThreads()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The list of threads must act like a JavaScript array, with a length and an index, and
        // the optional account id must arrive as plain text.
        component.setData(R"(
            import QtQml
            QtObject {
                property var history
                property int count: history.threads.length
                property string firstTitle: history.threads[0].title
                property string accountID: history.accountID
            })",
                          QUrl(QStringLiteral("qrc:/history.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        DesktopConversationHistory history;
        history.accountID = QStringLiteral("usr_1");
        DesktopConversationThread thread;
        thread.id = QStringLiteral("t1");
        thread.title = QStringLiteral("Launch plan");
        // The same thread is put in twice and both copies count, so the record does not merge
        // entries with equal ids.
        history.threads = {thread, thread};
        std::unique_ptr<QObject> object(
            component.createWithInitialProperties({{QStringLiteral("history"), QVariant::fromValue(history)}}));
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("count").toInt(), 2);
        QCOMPARE(object->property("firstTitle").toString(), QStringLiteral("Launch plan"));
        QCOMPARE(object->property("accountID").toString(), QStringLiteral("usr_1"));
    }

    // A missing or null key takes its default, while a key of the wrong type makes the whole
    // decode fail instead of falling back. Unknown keys are ignored.
    void preferencesDecode_data()
    {
        QTest::addColumn<QJsonValue>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<DesktopAccountPreferences>("expected");

        const DesktopAccountPreferences defaults;
        QTest::newRow("empty object gives defaults") << TestSupport::json("{}") << true << defaults;
        QTest::newRow("nulls give defaults, unknown keys ignored")
            << TestSupport::jsonData(QStringLiteral("foundation/") + QStringLiteral("preferences-nulls.json")) << true
            << defaults;
        // The two Booleans not set here, useOpenAIFallback and requireApprovalForSpend, stay at
        // their default of true, so this row mixes both values.
        DesktopAccountPreferences full;
        full.interfaceStyle = QStringLiteral("tea-house-sand");
        full.showInspector = false;
        full.dailyBriefEnabled = false;
        full.autoModelHandoffEnabled = false;
        full.requireApprovalForCustomerMessages = false;
        full.modelProvider = QStringLiteral("anthropic");
        QTest::newRow("every key") << TestSupport::jsonData(QStringLiteral("foundation/")
                                                            + QStringLiteral("preferences-full.json"))
                                   << true << full;
        // Decoding does not check the style or provider against a list of known names. An unknown
        // style is replaced only when the preferences are written to the settings, as
        // preferencesWrite shows.
        DesktopAccountPreferences unknownTexts;
        unknownTexts.interfaceStyle = QStringLiteral("Neon");
        unknownTexts.modelProvider = QStringLiteral("mistral");
        QTest::newRow("unknown style and provider are kept")
            << TestSupport::json(R"({"interfaceStyle":"Neon","modelProvider":"mistral"})") << true << unknownTexts;
        QTest::newRow("Boolean given as text fails")
            << TestSupport::jsonData(QStringLiteral("foundation/") + QStringLiteral("preferences-inspector-text.json"))
            << false << defaults;
        // There is no conversion between JSON types: 1 is not taken as true.
        QTest::newRow("Boolean given as number fails")
            << TestSupport::json(R"({"dailyBriefEnabled":1})") << false << defaults;
        QTest::newRow("style given as number fails")
            << TestSupport::json(R"({"interfaceStyle":3})") << false << defaults;
        QTest::newRow("not an object") << TestSupport::json("[]") << false << defaults;
    }
    void preferencesDecode()
    {
        QFETCH(QJsonValue, json);
        QFETCH(bool, ok);
        QFETCH(DesktopAccountPreferences, expected);
        const auto decoded = DesktopAccountPreferences::fromJson(json);
        QCOMPARE(decoded.ok(), ok);
        if (ok)
            QCOMPARE(decoded.value(), expected);
        else
            QVERIFY(!decoded.error().isEmpty());
    }

    void preferencesEncodeKeepsOrderAndValues()
    {
        DesktopAccountPreferences p;
        p.interfaceStyle = QStringLiteral("GLASS");
        p.dailyBriefEnabled = false;
        p.modelProvider = QStringLiteral("not-a-provider");
        // The exact bytes are compared, so both the key order and the compact form are fixed.
        // QJsonObject would sort the keys by name and put autoModelHandoffEnabled first. The
        // unknown style and provider are sent just as they are held.
        QCOMPARE(p.toJson().toJson(),
                 QByteArray(R"({"interfaceStyle":"GLASS","showInspector":true,"dailyBriefEnabled":false,)"
                            R"("useOpenAIFallback":true,"autoModelHandoffEnabled":true,"requireApprovalForSpend":true,)"
                            R"("requireApprovalForCustomerMessages":true,"modelProvider":"not-a-provider"})"));
        // What is sent decodes back to the same record.
        const auto back = DesktopAccountPreferences::fromJson(*Json::parseValue(p.toJson().toJson()));
        QVERIFY(back.ok());
        QCOMPARE(back.value(), p);
    }

    // A style is stored only if it matches a known id exactly. Wrong case, padding, an unknown
    // name or empty text is stored as studio.
    void preferencesWrite_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("stored");
        QTest::newRow("known theme") << "washi-ember"
                                     << "washi-ember";
        QTest::newRow("porcelain id") << "cinematic"
                                      << "cinematic";
        QTest::newRow("theme id in capitals") << "GLASS"
                                              << "studio";
        QTest::newRow("padded theme id") << " glass"
                                         << "studio";
        QTest::newRow("unknown theme") << "midnight"
                                       << "studio";
        QTest::newRow("empty") << ""
                               << "studio";
    }
    void preferencesWrite()
    {
        QFETCH(QString, style);
        QFETCH(QString, stored);
        DesktopAccountPreferences p;
        p.interfaceStyle = style;
        p.showInspector = false;
        p.useOpenAIFallback = false;
        p.requireApprovalForCustomerMessages = false;
        p.modelProvider = QStringLiteral("Cursor"); // stored as held, not checked
        // Kept to show that write() replaces an unknown style only in the store and leaves the
        // record itself as it was.
        const DesktopAccountPreferences before = p;

        p.write(*m_settings);
        // Pending changes are flushed to the file before it is opened a second time below.
        m_settings->sync();

        QCOMPARE(p, before);
        // Reading the keys directly shows what was really stored, without the typed getters of
        // TorvaneSettings in between.
        QSettings raw(m_settings->fileName(), QSettings::IniFormat);
        QCOMPARE(raw.value(QStringLiteral("Torvane.interfaceStyle")).toString(), stored);
        QCOMPARE(raw.value(QStringLiteral("Torvane.modelProvider")).toString(), QStringLiteral("Cursor"));
        // The three values set to false above must come back false and the three left alone true,
        // so a mix-up between two keys of different value would show.
        QCOMPARE(m_settings->showInspector(), false);
        QCOMPARE(m_settings->dailyBriefEnabled(), true);
        QCOMPARE(m_settings->useOpenAIFallback(), false);
        QCOMPARE(m_settings->autoModelHandoffEnabled(), true);
        QCOMPARE(m_settings->requireApprovalForSpend(), true);
        QCOMPARE(m_settings->requireApprovalForCustomerMessages(), false);
        // Booleans are written even when they equal the defaults, so the keys exist.
        for (const char *key :
             {TorvaneSettings::ShowInspectorKey, TorvaneSettings::DailyBriefEnabledKey,
              TorvaneSettings::UseOpenAIFallbackKey, TorvaneSettings::AutoModelHandoffEnabledKey,
              TorvaneSettings::RequireApprovalForSpendKey, TorvaneSettings::RequireApprovalForCustomerMessagesKey})
            QVERIFY2(raw.contains(QLatin1String(key)), key);
    }

    // The stored style gets the same exact check when it is read: Dovi-Monochrome is not
    // dovi-monochrome and gives studio.
    void localDefaults_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("style");
        QTest::newRow("nothing stored") << QVariant() << "studio";
        QTest::newRow("known theme") << QVariant(QStringLiteral("dovi-monochrome")) << "dovi-monochrome";
        QTest::newRow("unknown theme") << QVariant(QStringLiteral("Dovi-Monochrome")) << "studio";
        // Both list entries are known themes, yet a list is not text, so neither is picked.
        QTest::newRow("not text") << QVariant(QStringList{QStringLiteral("glass"), QStringLiteral("studio")})
                                  << "studio";
    }
    void localDefaults()
    {
        QFETCH(QVariant, stored);
        // An invalid QVariant stands for a key that was never stored, so nothing is written for
        // that row.
        if (stored.isValid())
            m_settings->setValue(QLatin1String(TorvaneSettings::InterfaceStyleKey), stored);
        DesktopAccountPreferences expected;
        QFETCH(QString, style);
        expected.interfaceStyle = style;
        // localDefaults() takes no argument and finds the store through the shared pointer that
        // init() set up. Comparing whole records also proves that the other fields keep their
        // defaults.
        QCOMPARE(DesktopAccountPreferences::localDefaults(), expected);
    }

    // The role is required, and an instruction that is not text fails the decode. Optional fields
    // may be missing or null.
    void agentProfileDecode_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("ok");
        QTest::newRow("every field") << "agent-profile-main.json" << true;
        QTest::newRow("optional fields missing or null") << "agent-profile-minimal.json" << true;
        QTest::newRow("missing role") << "agent-profile-no-role.json" << false;
        QTest::newRow("instruction not text") << "agent-profile-number-instruction.json" << false;
    }
    void agentProfileDecode()
    {
        QFETCH(QString, file);
        QFETCH(bool, ok);
        const auto decoded
            = AgentInstructionProfile::fromJson(TestSupport::jsonData(QStringLiteral("foundation/") + file));
        QCOMPARE(decoded.ok(), ok);
        if (!ok)
            return;
        // The file name tells which contents to expect, because the table carries only the file
        // and the outcome. A new successful file would land in the else branch and be held to the
        // minimal profile's values.
        if (file == QLatin1String("agent-profile-main.json")) {
            QCOMPARE(decoded->instructions,
                     (QStringList{QStringLiteral("Keep replies short."), QStringLiteral("Ask before spending.")}));
            QCOMPARE(decoded->defaultInstructions,
                     std::optional<QStringList>(QStringList{QStringLiteral("Keep replies short.")}));
            QCOMPARE(decoded->customized, std::optional<bool>(true));
            QCOMPARE(decoded->symbolName(), QStringLiteral("sparkles"));
        } else {
            QVERIFY(decoded->instructions.isEmpty());
            // A missing default list stays without a value, which differs from an empty list. The
            // instructions have no such third state and simply become empty.
            QVERIFY(!decoded->defaultInstructions);
            QVERIFY(!decoded->customized);
            // Neither this symbol nor sparkles above occurs in the agentSymbol table, so these two
            // checks are what covers them.
            QCOMPARE(decoded->symbolName(), QStringLiteral("magnifyingglass"));
        }
    }

    // The symbol depends on the id alone, matched with its case. An id that is not known, such as
    // Main or finance, gets the general person symbol.
    void agentSymbol_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("architect") << "architect"
                                   << "point.3.connected.trianglepath.dotted";
        QTest::newRow("ads") << "ads"
                             << "megaphone";
        QTest::newRow("developer") << "developer"
                                   << "chevron.left.forwardslash.chevron.right";
        QTest::newRow("integration") << "integration"
                                     << "link";
        QTest::newRow("testing") << "testing"
                                 << "checkmark.seal";
        QTest::newRow("case-sensitive") << "Main"
                                        << "person.crop.circle";
        QTest::newRow("other") << "finance"
                               << "person.crop.circle";
    }
    void agentSymbol()
    {
        QFETCH(QString, id);
        AgentInstructionProfile p;
        p.id = id;
        QTEST(p.symbolName(), "symbol");
    }

    // Sub-agents are held as QVariant so that a row can tell none given, an invalid value, from
    // blank text.
    void pendingPrompt_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QVariant>("subagent"); // invalid: none given
        QTest::addColumn<bool>("created");
        QTest::addColumn<QString>("heldPrompt");
        QTest::addColumn<QVariant>("heldSubagent");
        // A blank prompt yields nothing, even when a valid sub-agent comes with it.
        QTest::newRow("spaces only") << "  \n\t " << QVariant(QStringLiteral("seo")) << false << "" << QVariant();
        QTest::newRow("trimmed, no sub-agent") << "  Plan the launch \n"
                                               << QVariant() << true << "Plan the launch" << QVariant();
        // A sub-agent of spaces only is trimmed to nothing and then treated as not given, so the
        // prompt is still created.
        QTest::newRow("blank sub-agent is none")
            << "Plan" << QVariant(QStringLiteral("   ")) << true << "Plan" << QVariant();
        QTest::newRow("sub-agent trimmed")
            << "Plan" << QVariant(QStringLiteral(" seo ")) << true << "Plan" << QVariant(QStringLiteral("seo"));
    }
    void pendingPrompt()
    {
        QFETCH(QString, prompt);
        QFETCH(QVariant, subagent);
        QFETCH(bool, created);
        // make() returns an empty optional for a blank prompt, so the rows for which it succeeds
        // always hold trimmed, non-empty text.
        const auto made = PendingAgentPrompt::make(
            prompt, subagent.isValid() ? std::optional<QString>(subagent.toString()) : std::nullopt);
        QCOMPARE(made.has_value(), created);
        if (!made)
            return;
        QTEST(made->prompt(), "heldPrompt");
        QFETCH(QVariant, heldSubagent);
        QCOMPARE(made->subagent().has_value(), heldSubagent.isValid());
        if (heldSubagent.isValid())
            QCOMPARE(*made->subagent(), heldSubagent.toString());
    }

    // Case is ignored here. Empty text and disabled mean unavailable, and the two local names mean
    // this computer.
    void historyStatus_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("label");
        QTest::newRow("firestore") << "firestore"
                                   << "Kov AI Cloud";
        QTest::newRow("local in capitals") << "LOCAL"
                                           << "This computer";
        QTest::newRow("local-jsonl") << "local-jsonl"
                                     << "This computer";
        QTest::newRow("disabled") << "Disabled"
                                  << "Unavailable";
        QTest::newRow("empty") << ""
                               << "Unavailable";
        // A name that is not known counts as cloud storage, not as unavailable, so a new local
        // provider needs its own case.
        QTest::newRow("unknown") << "postgres"
                                 << "Kov AI Cloud";
    }
    void historyStatus()
    {
        QFETCH(QString, provider);
        ConversationHistoryStatus s;
        s.provider = provider;
        QTEST(s.providerLabel(), "label");
    }

    void historyStatusDecode()
    {
        const auto decoded = ConversationHistoryStatus::fromJson(
            TestSupport::jsonData(QStringLiteral("foundation/") + QStringLiteral("history-status.json")));
        QVERIFY2(decoded.ok(), qPrintable(decoded.error()));
        QVERIFY(decoded->enabled && decoded->accountScoped && !decoded->resumable);
        // The provider keeps the spelling it had in the JSON; case is ignored only when the label
        // is made.
        QCOMPARE(decoded->provider, QStringLiteral("Local-JSONL"));
        QCOMPARE(decoded->providerLabel(), QStringLiteral("This computer"));
        // Every key is required.
        QVERIFY(!ConversationHistoryStatus::fromJson(
                     TestSupport::jsonData(QStringLiteral("foundation/")
                                           + QStringLiteral("history-status-no-provider.json")))
                     .ok());
    }

    void historyStartsEmpty()
    {
        const DesktopConversationHistory a;
        const DesktopConversationHistory b;
        QVERIFY(!a.accountID);
        QVERIFY(!a.generation.isNull());
        QVERIFY(a.generation != b.generation); // a fresh generation each time
        // The active thread id is set although the list is empty, so code that looks up the active
        // thread must cope with finding none.
        QCOMPARE(a.activeThreadID, QStringLiteral("default"));
        QVERIFY(a.threads.isEmpty() && !a.loading && !a.error);
    }

    // Two JSON shapes lead to one record. A realtimeReady key that is not null selects the
    // realtime shape; otherwise available selects the allowance shape. The detail text puts a busy
    // reason above readiness, and a needed sign-in above a needed upgrade.
    void voiceStatus_data()
    {
        QTest::addColumn<QJsonValue>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("upgrade");
        QTest::addColumn<QString>("detail");

        const QLocale us(QLocale::English, QLocale::UnitedStates);
        // The expected text below converts this moment to local time, just as the detail is
        // expected to, so the row holds in any time zone.
        const QDateTime reset = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
        QTest::newRow("available only") << TestSupport::json(R"({"available":true})") << true << true << false
                                        << "Ready to start";
        QTest::newRow("two calls left") << TestSupport::jsonData(QStringLiteral("foundation/")
                                                                 + QStringLiteral("voice-allowance-ready.json"))
                                        << true << true << false << "Ready to start · 2 calls available";
        QTest::newRow("one call left") << TestSupport::json(R"({"available":true,"remainingCalls":1})") << true << true
                                       << false << "Ready to start · 1 call available";
        // The available flag alone decides readiness: zero calls left still reads as ready, and
        // zero takes the plural.
        QTest::newRow("no calls left") << TestSupport::json(R"({"available":true,"remainingCalls":0})") << true << true
                                       << false << "Ready to start · 0 calls available";
        // The count is written without a group separator, 12000 and not 12,000, even though the
        // detail is asked for in US English.
        QTest::newRow("many calls, plain decimal") << TestSupport::json(R"({"available":true,"remainingCalls":12000})")
                                                   << true << true << false << "Ready to start · 12000 calls available";
        QTest::newRow("allowance used up until a date")
            << TestSupport::jsonData(QStringLiteral("foundation/") + QStringLiteral("voice-allowance-reset.json"))
            << true << false << true
            << QStringLiteral("Your realtime call allowance is used up until %1.")
                   .arg(Text::abbreviatedDateTime(reset.toLocalTime(), us));
        QTest::newRow("allowance used up for now")
            << TestSupport::json(R"({"available":false,"reason":"allowance"})") << true << false << true
            << "Your realtime call allowance is used up for now.";
        // Only the exact word allowance is read as a used-up allowance. Any other spelling is an
        // ordinary reason, shown as it stands and without the upgrade flag.
        QTest::newRow("allowance reason is case-sensitive")
            << TestSupport::json(R"({"available":false,"reason":"Allowance"})") << true << false << false
            << "Allowance";
        // The reason is trimmed before it is matched. The ready flag stays true here, so a caller
        // that looks at the flag alone would miss that the line is busy.
        QTest::newRow("padded busy beats readiness")
            << TestSupport::jsonData(QStringLiteral("foundation/") + QStringLiteral("voice-realtime-busy.json")) << true
            << true << false << "Realtime voice is busy with another call. Please try again.";
        QTest::newRow("other reason shown trimmed")
            << TestSupport::json(R"({"realtimeReady":false,"realtimeReason":"  Voice is off for this workspace. "})")
            << true << false << false << "Voice is off for this workspace.";
        // Both flags are set: the text asks for the sign-in first, while the upgrade flag is still
        // passed on.
        QTest::newRow("sign-in needed") << TestSupport::json(R"({"realtimeReady":false,"realtimeAuthRequired":true,)"
                                                             R"("realtimeUpgradeRequired":true})")
                                        << true << false << true << "Sign in to start a realtime call.";
        QTest::newRow("upgrade needed") << TestSupport::json(
            R"({"realtimeReady":false,"realtimeUpgradeRequired":true})")
                                        << true << false << true << "Review your plan before starting a realtime call.";
        // A reason made of spaces counts as no reason, so the general text is shown instead of a
        // blank line.
        QTest::newRow("not ready") << TestSupport::json(R"({"realtimeReady":false,"realtimeReason":"   "})") << true
                                   << false << false << "Realtime voice is unavailable. Please try again.";
        // Once the realtime shape is chosen, the allowance keys have no effect: available is false
        // here, and the three calls do not appear in the text.
        QTest::newRow("realtime shape ignores allowance keys")
            << TestSupport::json(R"({"realtimeReady":true,"available":false,"remainingCalls":3})") << true << true
            << false << "Ready to start";
        QTest::newRow("null realtimeReady falls back to available")
            << TestSupport::json(R"({"realtimeReady":null,"available":true})") << true << true << false
            << "Ready to start";
        QTest::newRow("neither key") << TestSupport::jsonData(QStringLiteral("foundation/")
                                                              + QStringLiteral("voice-neither.json"))
                                     << false << false << false << "";
        // Unlike null, a value of the wrong type does not fall back to available; it fails the
        // decode.
        QTest::newRow("realtimeReady as text")
            << TestSupport::json(R"({"realtimeReady":"yes","available":true})") << false << false << false << "";
        // A count must be a whole number: 1.5 is an error and is not rounded.
        QTest::newRow("fractional call count")
            << TestSupport::json(R"({"available":true,"remainingCalls":1.5})") << false << false << false << "";
        QTest::newRow("resetsAt as text")
            << TestSupport::json(R"({"available":false,"resetsAt":"tomorrow"})") << false << false << false << "";
        // The value is a valid JSON number but far beyond what 64-bit milliseconds can hold, so it
        // has to be refused before any conversion to a date.
        QTest::newRow("resetsAt beyond any date")
            << TestSupport::json(R"({"available":false,"resetsAt":1e300})") << false << false << false << "";
    }
    void voiceStatus()
    {
        QFETCH(QJsonValue, json);
        QFETCH(bool, ok);
        const auto decoded = RealtimeVoiceAccessStatus::fromJson(json);
        QCOMPARE(decoded.ok(), ok);
        if (!ok) {
            QVERIFY(!decoded.error().isEmpty());
            // A failed decode has no record to read, so the remaining columns of such rows are
            // only fillers.
            return;
        }
        QTEST(decoded->realtimeReady, "ready");
        QTEST(decoded->realtimeUpgradeRequired, "upgrade");
        QTEST(decoded->detail(QLocale(QLocale::English, QLocale::UnitedStates)), "detail");
    }

    void voiceStatusShapes()
    {
        const auto allowance = RealtimeVoiceAccessStatus::fromJson(
            TestSupport::jsonData(QStringLiteral("foundation/") + QStringLiteral("voice-allowance-reset.json")));
        QVERIFY(allowance.ok());
        // The reset time is in milliseconds since 1970: 1700000000000 is 19675 days and 80000
        // seconds, which gives 14 November 2023, 22:13:20 UTC.
        QCOMPARE(allowance->resetsAt,
                 std::optional<QDateTime>(QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC)));
        // A count of zero is a value of its own and must not turn into a missing count.
        QCOMPARE(allowance->remainingCalls, std::optional<qint64>(0));
        // The allowance shape's reason ends up in the same field as the realtime reason, so later
        // code reads one field for both shapes.
        QCOMPARE(allowance->realtimeReason, std::optional<QString>(QStringLiteral("allowance")));
        QVERIFY(!allowance->realtimeAuthRequired);

        // The realtime shape never carries an allowance count or a reset date.
        const auto realtime = RealtimeVoiceAccessStatus::fromJson(
            TestSupport::jsonData(QStringLiteral("foundation/") + QStringLiteral("voice-realtime-busy.json")));
        QVERIFY(realtime.ok());
        QVERIFY(!realtime->remainingCalls);
        QVERIFY(!realtime->resetsAt);
        QVERIFY(!realtime->realtimeUpgradeRequired);

        const auto neither = RealtimeVoiceAccessStatus::fromJson(
            TestSupport::jsonData(QStringLiteral("foundation/") + QStringLiteral("voice-neither.json")));
        // The message names both keys, so the sender can see which ones are accepted.
        QVERIFY(neither.error().contains(QStringLiteral("Voice status needs either `available` or `realtimeReady`.")));
    }

private:
    // Valid only while a slot runs: init() sets it, and cleanup() deletes the object and resets
    // the pointer to null.
    TorvaneSettings *m_settings = nullptr;
};

// This macro creates the application object before the slots run, which the QML engine needs.
QTEST_MAIN(TestSessionModels)
#include "tst_sessionmodels.moc"
