/*
 * Tests what the page bridge does with a message from a web page, and the script text the host
 * sends back, without starting a browser. Each row of decide_data() describes a sender, a message
 * body and the state of the app; decide() turns it into a BridgeFrame and a BridgeContext, calls
 * decideBridgeMessage() and compares the action and draft. The other tests cover the JavaScript
 * string literal, the answer scripts and the theme scripts. They lean on each other: the literal
 * is checked first against a real JavaScript engine and later used to hand whole theme scripts to
 * that engine.
 */
#include "support/testmain.h"

#include "foundation/json.h"
#include "foundation/torvaneruntime.h"
#include "host/javascript.h"
#include "host/pagebridge.h"
#include "host/themeinjection.h"

#include <QJSEngine>
#include <QJsonObject>
#include <QRegularExpression>

using Action = BridgeDecision::Action;
// Lets the enum travel through QVariant, which addColumn and QFETCH use. It has to stand at global
// scope and before the first use of the type as a column.
Q_DECLARE_METATYPE(BridgeDecision::Action)

namespace {

// Taken from the runtime's own list, so the rows follow a change of host. The list must not be
// empty.
QString prodHost()
{
    return TorvaneRuntime::productionHosts().first();
}

QJsonValue jsonValue(const QString &text)
{
    // undefined is not JSON and no parser would yield it, yet a page can post it, so it gets its
    // own spelling in the table.
    if (text == QLatin1String("undefined"))
        return QJsonValue(QJsonValue::Undefined);
    const auto v = Json::parseValue(text.toUtf8());
    // A typing error in a fixture stops the whole run instead of passing as some other body.
    if (!v)
        qFatal("bad fixture JSON %s", qPrintable(text));
    return *v;
}

} // namespace

// The receiving rule without a browser: which frame, origin and body leads where.
class TestBridgeDecision : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decide_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<QString>("origin"); // protocol://host:port as the frame reports it; "" opaque
        QTest::addColumn<QString>("qaOverride"); // local-QA API base, "" without local QA
        QTest::addColumn<bool>("showingChat");
        QTest::addColumn<QString>("mainURL");
        QTest::addColumn<bool>("dictating");
        QTest::addColumn<Action>("action");
        // The text expected to be handed to dictation; empty for rows that start none or have no
        // usable draft.
        QTest::addColumn<QString>("draft");

        const QString prod = QStringLiteral("https://") + prodHost();
        const QString prodPage = prod + QStringLiteral("/agent.html");
        const QString obj = QStringLiteral("{\"type\":\"open\"}");
        const QString loop = QStringLiteral("http://localhost:8787");

        // Privileged names: main frame of a trusted origin only.
        QTest::newRow("action main trusted") << "torvaneDesktopAction" << obj << true << prod << "" << false << ""
                                             << false << Action::handleDesktopAction << "";
        // 443 is the default port of https, so writing it out must name the same origin as leaving
        // it out.
        QTest::newRow("action explicit 443") << "torvaneDesktopAction" << obj << true << prod + ":443"
                                             << "" << false << "" << false << Action::handleDesktopAction << "";
        QTest::newRow("action subframe trusted")
            << "torvaneDesktopAction" << obj << false << prod << "" << false << "" << false << Action::block << "";
        QTest::newRow("action untrusted") << "torvaneDesktopAction" << obj << true << "https://example.com"
                                          << "" << false << "" << false << Action::block << "";
        QTest::newRow("action http on production host")
            << "torvaneDesktopAction" << obj << true << "http://" + prodHost() << "" << false << "" << false
            << Action::block << "";
        // The host and scheme are right here, so the port alone has to be enough to refuse the
        // message.
        QTest::newRow("action other port") << "torvaneDesktopAction" << obj << true << prod + ":8443"
                                           << "" << false << "" << false << Action::block << "";
        QTest::newRow("action opaque origin") << "torvaneDesktopAction" << obj << true << ""
                                              << "" << false << "" << false << Action::block << "";
        // decide() splits this into protocol "file" and an empty host with no port, which is
        // different from the opaque origin above, where no field is set at all.
        QTest::newRow("action file origin") << "torvaneDesktopAction" << obj << true << "file://"
                                            << "" << false << "" << false << Action::block << "";
        QTest::newRow("action loopback no QA")
            << "torvaneDesktopAction" << obj << true << loop << "" << false << "" << false << Action::block << "";
        // The loopback origin counts as trusted only while it is the local QA base; the row above
        // sends the same message without QA and is blocked.
        QTest::newRow("action loopback QA") << "torvaneDesktopAction" << obj << true << loop << loop << false << ""
                                            << false << Action::handleDesktopAction << "";
        // QA trusts one exact origin and not loopback as a whole: 9999 is refused when the base
        // names 8787.
        QTest::newRow("action loopback QA other port")
            << "torvaneDesktopAction" << obj << true << "http://localhost:9999" << loop << false << "" << false
            << Action::block << "";
        QTest::newRow("action loopback QA subframe")
            << "torvaneDesktopAction" << obj << false << loop << loop << false << "" << false << Action::block << "";
        // The colons inside the brackets must not be taken for the port separator, neither in the
        // override nor in the frame.
        QTest::newRow("action ipv6 loopback QA")
            << "torvaneDesktopAction" << obj << true << "http://[::1]:8787"
            << "http://[::1]:8787" << false << "" << false << Action::handleDesktopAction << "";
        // A showing chat page matters for conversation state only and gives a subframe no access
        // to the privileged names.
        QTest::newRow("chat page does not lift subframe block")
            << "torvaneDesktopAction" << obj << false << prod << "" << true << prodPage << false << Action::block << "";
        QTest::newRow("openai main trusted")
            << "torvaneOpenAI" << obj << true << prod << "" << false << "" << false << Action::handleLocalOpenAI << "";
        QTest::newRow("openai untrusted") << "torvaneOpenAI" << obj << true << "https://example.com"
                                          << "" << false << "" << false << Action::block << "";
        QTest::newRow("speech subframe") << "torvaneSpeech" << obj << false << prod << "" << false << "" << false
                                         << Action::block << "";
        // A name the bridge doesn't know is dropped even from a trusted main frame, whereas a
        // known name from the wrong sender is blocked.
        QTest::newRow("unknown name") << "torvaneSomething" << obj << true << prod << "" << false << "" << false
                                      << Action::drop << "";

        // Malformed bodies of the answering handlers.
        for (const QString &body : {QStringLiteral("\"text\""), QStringLiteral("42"), QStringLiteral("[1,2]"),
                                    QStringLiteral("null"), QStringLiteral("true"), QStringLiteral("undefined")}) {
            // These two handlers accept nothing but an object. Anything else from a trusted sender
            // is rejected, an action of its own for each handler.
            QTest::addRow("action body %s", qPrintable(body))
                << "torvaneDesktopAction" << body << true << prod << "" << false << "" << false
                << Action::rejectDesktopAction << "";
            QTest::addRow("openai body %s", qPrintable(body)) << "torvaneOpenAI" << body << true << prod << "" << false
                                                              << "" << false << Action::rejectLocalOpenAI << "";
        }
        // The origin is judged before the body: the same "[]" from a trusted page would be
        // rejected, not blocked.
        QTest::newRow("malformed from untrusted is blocked") << "torvaneOpenAI"
                                                             << "[]" << true << "https://example.com"
                                                             << "" << false << "" << false << Action::block << "";

        // Speech actions.
        QTest::newRow("speech start") << "torvaneSpeech"
                                      << R"({"action":"start","draft":"Hello"})" << true << prod << "" << false << ""
                                      << true << Action::startSpeech << "Hello";
        // The body has a draft "x", but stopping passes none on.
        QTest::newRow("speech stop") << "torvaneSpeech"
                                     << R"({"action":"stop","draft":"x"})" << true << prod << "" << false << "" << false
                                     << Action::stopSpeech << "";
        // Only the exact word "start" means start. Any other text apart from "stop" acts as a
        // toggle, so "START" starts when idle and stops when dictating, while "start" in the first
        // speech row starts although dictation is running.
        QTest::newRow("speech START idle") << "torvaneSpeech"
                                           << R"({"action":"START","draft":"d"})" << true << prod << "" << false << ""
                                           << false << Action::startSpeech << "d";
        QTest::newRow("speech START dictating") << "torvaneSpeech"
                                                << R"({"action":"START","draft":"d"})" << true << prod << "" << false
                                                << "" << true << Action::stopSpeech << "";
        // An action that is not text toggles too, just like a missing one.
        QTest::newRow("speech number action idle") << "torvaneSpeech"
                                                   << R"({"action":1,"draft":"d"})" << true << prod << "" << false << ""
                                                   << false << Action::startSpeech << "d";
        QTest::newRow("speech number action dictating")
            << "torvaneSpeech"
            << R"({"action":1})" << true << prod << "" << false << "" << true << Action::stopSpeech << "";
        QTest::newRow("speech no action")
            << "torvaneSpeech"
            << R"({})" << true << prod << "" << false << "" << false << Action::startSpeech << "";
        // A draft that is not text becomes an empty one; it doesn't keep dictation from starting.
        QTest::newRow("speech draft not text") << "torvaneSpeech"
                                               << R"({"action":"start","draft":7})" << true << prod << "" << false << ""
                                               << false << Action::startSpeech << "";
        // Unlike the two answering handlers, speech rejects no malformed body. It falls back to
        // the toggle: start when idle, stop when dictating.
        QTest::newRow("speech malformed idle")
            << "torvaneSpeech"
            << R"("start")" << true << prod << "" << false << "" << false << Action::startSpeech << "";
        QTest::newRow("speech malformed dictating")
            << "torvaneSpeech"
            << "[]" << true << prod << "" << false << "" << true << Action::stopSpeech << "";

        // Conversation state: main frame, and the main view's page rather than the sender decides.
        const QString cs = QStringLiteral("torvaneConversationState");
        // The sender is untrusted without QA and there is no main URL, yet the message applies,
        // because a showing chat is enough.
        QTest::newRow("state chat showing")
            << cs << obj << true << loop << "" << true << "" << false << Action::applyConversationState << "";
        QTest::newRow("state chat showing untrusted sender")
            << cs << obj << true << "https://example.com"
            << "" << true << "https://example.com/" << false << Action::applyConversationState << "";
        QTest::newRow("state trusted main page")
            << cs << obj << true << "https://example.com"
            << "" << false << prodPage << false << Action::applyConversationState << "";
        // The reverse case: the sender is trusted, but the main view shows another site, so the
        // state is dropped.
        QTest::newRow("state other site shows")
            << cs << obj << true << prod << "" << false << "https://example.com/" << false << Action::drop << "";
        QTest::newRow("state no main URL")
            << cs << obj << true << prod << "" << false << "" << false << Action::drop << "";
        QTest::newRow("state data main URL")
            << cs << obj << true << prod << "" << false << "data:text/html,x" << false << Action::drop << "";
        QTest::newRow("state loopback page QA") << cs << obj << true << loop << loop << false << loop + "/agent.html"
                                                << false << Action::applyConversationState << "";
        // Same page as the row above but without the QA base, so the main URL is no longer a
        // trusted one.
        QTest::newRow("state loopback page no QA")
            << cs << obj << true << loop << "" << false << loop + "/agent.html" << false << Action::drop << "";
        // The frame check comes on top of the page check: both chat and main page would allow this
        // message. It is dropped, not blocked as the privileged names are.
        QTest::newRow("state subframe") << cs << obj << false << prod << "" << true << prodPage << false << Action::drop
                                        << "";
        QTest::newRow("state malformed") << cs << "[]" << true << prod << "" << true << prodPage << false
                                         << Action::drop << "";
    }

    void decide()
    {
        QFETCH(QString, name);
        QFETCH(QString, body);
        QFETCH(bool, mainFrame);
        QFETCH(QString, origin);
        QFETCH(QString, qaOverride);
        QFETCH(bool, showingChat);
        QFETCH(QString, mainURL);
        QFETCH(bool, dictating);
        QFETCH(Action, action);
        QFETCH(QString, draft);

        BridgeFrame frame;
        frame.isMainFrame = mainFrame;
        // An opaque origin leaves protocol, host and port at the defaults of BridgeFrame.
        if (!origin.isEmpty()) {
            const qsizetype sep = origin.indexOf(QLatin1String("://"));
            frame.protocol = origin.left(sep);
            QString rest = origin.mid(sep + 3);
            // Searching from the end finds the port separator behind an IPv6 address: in
            // "[::1]:8787" the last colon is at index 5, giving host "[::1]" and port 8787.
            const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
            // A bracket at the end means an address without a port. Without this test "[::1]"
            // would be cut at its own last colon, index 2.
            if (colon > 0 && !rest.endsWith(QLatin1Char(']'))) {
                frame.port = rest.mid(colon + 1).toInt();
                rest = rest.left(colon);
            }
            frame.host = rest;
        }
        BridgeContext context;
        context.isShowingDesktopChat = showingChat;
        context.isDictating = dictating;
        context.mainWebViewURL = QUrl(mainURL);
        // One column drives both arguments, so the override and the local QA flag are always given
        // together or not at all.
        context.trustedOrigins = WorkspaceOrigins::trustedWorkspaceOrigins(
            qaOverride.isEmpty() ? std::nullopt : std::optional<QString>(qaOverride), !qaOverride.isEmpty());

        const BridgeDecision d = decideBridgeMessage(name, jsonValue(body), frame, context);
        QCOMPARE(d.action, action);
        QCOMPARE(d.draft, draft);
        // Only these three actions are expected to carry the body on as an object. For the others
        // the decision's body is left unchecked.
        if (action == Action::handleDesktopAction || action == Action::applyConversationState
            || action == Action::handleLocalOpenAI)
            QCOMPARE(d.body, jsonValue(body).toObject());
    }

    void javaScriptLiteral_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("literal");
        QTest::newRow("empty") << ""
                               << R"("")";
        QTest::newRow("quote and line break") << "say \"hi\"\nnow"
                                              << "\"say \\\"hi\\\"\\nnow\"";
        // With the slash escaped, the text can't close a script element it is embedded in, and
        // JavaScript still reads "\/" as a plain slash.
        QTest::newRow("slash") << "</script>"
                               << "\"<\\/script>\"";
        QTest::newRow("backslash") << "a\\b"
                                   << "\"a\\\\b\"";
        // U+0001 has no short escape, so it takes the four-digit form, unlike the other four
        // characters.
        QTest::newRow("controls") << QString::fromUtf8("\t\r\b\f\x01") << "\"\\t\\r\\b\\f\\u0001\"";
        QTest::newRow("single quote kept") << "it's"
                                           << "\"it's\"";
        // Text outside ASCII stays as it is, including the emoji, which is a surrogate pair in a
        // QString.
        QTest::newRow("unicode kept") << QString::fromUtf8("日本 é 😀") << QString::fromUtf8("\"日本 é 😀\"");
    }

    void javaScriptLiteral()
    {
        QFETCH(QString, text);
        QFETCH(QString, literal);
        // The leading colons are needed: this test method has the same name and would otherwise
        // hide the global function.
        QCOMPARE(::javaScriptLiteral(text), literal);
        // It must read back as the same text in a JavaScript engine.
        QJSEngine engine;
        QCOMPARE(engine.evaluate(::javaScriptLiteral(text)).toString(), text);
    }

    void answerScripts()
    {
        // The script calls the page's function only if it exists, so a page without it raises no
        // error. The optional text and error appear only when given: here text is there and the
        // error key is missing, not null.
        QCOMPARE(
            desktopActionUpdateScript(QStringLiteral("A/B"), true, QStringLiteral("Opened https://x/"), std::nullopt),
            QStringLiteral(
                "if (window.torvaneDesktopActionUpdate) {\n  window.torvaneDesktopActionUpdate("
                "{\"id\":\"A\\/B\",\"ok\":true,\"kind\":\"desktopAction\",\"text\":\"Opened https:\\/\\/x\\/\"}"
                ");\n}"));
        QCOMPARE(desktopActionUpdateScript(QStringLiteral("X"), false, std::nullopt, QStringLiteral("No.")),
                 QStringLiteral("if (window.torvaneDesktopActionUpdate) {\n  window.torvaneDesktopActionUpdate("
                                R"({"id":"X","ok":false,"kind":"desktopAction","error":"No."})"
                                ");\n}"));
        // The object keeps the order of insertion, so the script can be compared as a string.
        Json::OrderedObject answer;
        answer.insert(QStringLiteral("id"), QStringLiteral("1")).insert(QStringLiteral("ok"), false);
        QCOMPARE(desktopOpenAIUpdateScript(answer),
                 QStringLiteral("if (window.torvaneDesktopOpenAIUpdate) {\n  window.torvaneDesktopOpenAIUpdate("
                                R"({"id":"1","ok":false})"
                                ");\n}"));
        const QString id = newUpperCaseUUID();
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                     .match(id)
                     .hasMatch(),
                 qPrintable(id));
        // A second call must give another value, so the identifier can't be a constant of the
        // right shape.
        QVERIFY(newUpperCaseUUID() != id);
    }

    void paletteMap()
    {
        const QString json = ThemeInjection::desktopThemePaletteMapJSON();
        // This covers the values as well as the layout, so colours such as rgba() have to be
        // written without blanks after their commas.
        QVERIFY(!json.contains(QLatin1Char(' ')));
        const auto map = Json::parseObject(json.toUtf8());
        QVERIFY(map);
        QCOMPARE(map->keys(),
                 (QStringList{"cinematic", "dovi-monochrome", "glass", "quiet-aperture", "studio", "tea-house-sand",
                              "unified-workspace", "washi-ember"}));
        for (const TorvaneTheme &theme : TorvaneTheme::all()) {
            const QJsonObject vars = map->value(theme.id()).toObject();
            // The count and the loop below work together: each theme variable must be there with
            // its value, and the total must be 19.
            QCOMPARE(vars.size(), 19);
            for (const auto &[name, value] : theme.webPalette().cssVariables())
                QCOMPARE(vars.value(name).toString(), value);
        }
        // Pins the number format: the alpha keeps three decimals, so 0.22 is written as 0.220.
        QCOMPARE(map->value("tea-house-sand").toObject().value("--line-strong").toString(),
                 QStringLiteral("rgba(35,32,27,0.220)"));
        // Sorted keys, compact: the text starts with the first theme and its first property.
        QVERIFY(json.startsWith(QStringLiteral("{\"cinematic\":{\"--accent\":\"#0B0B0B\",\"--accent-2\":")));
    }

    void scriptTexts()
    {
        const QString app = ThemeInjection::desktopThemeApplicationScript(TorvaneTheme::Glass);
        QVERIFY(app.contains(ThemeInjection::desktopThemePaletteMapJSON()));
        // The chosen theme's id ends up as the fallback behind "||", in double quotes as a
        // JavaScript string.
        QVERIFY(app.contains(QStringLiteral("|| \"glass\");")));
        // The placeholders of the template start with this prefix, so finding none shows that each
        // was replaced.
        QVERIFY(!app.contains(QStringLiteral("__TORVANE")));
        const QString minimal = ThemeInjection::minimalDesktopThemeScript();
        // The minimal script holds the full application script for one fixed theme, so a change to
        // that script shows up in both.
        QVERIFY(minimal.contains(ThemeInjection::desktopThemeApplicationScript(TorvaneTheme::WashiStudio)));
        QVERIFY(!minimal.contains(QStringLiteral("__TORVANE")));
        // The id in the script is "cinematic", not the enumerator's name. The && makes the call do
        // nothing on a page where the function isn't defined.
        QCOMPARE(ThemeInjection::applyDesktopThemeScript(TorvaneTheme::PorcelainAir),
                 QStringLiteral("window.torvaneApplyDesktopTheme && window.torvaneApplyDesktopTheme('cinematic')"));
        // Both scripts are plain JavaScript a parser accepts.
        QJSEngine engine;
        for (const QString &source : {app, minimal}) {
            // new Function() compiles the source without running it, so a syntax error shows up
            // while the missing window object of this engine does no harm. The literal function
            // turns the source into the string argument.
            const QJSValue check
                = engine.evaluate(QStringLiteral("new Function(") + ::javaScriptLiteral(source) + QStringLiteral(")"));
            QVERIFY2(!check.isError(), qPrintable(check.toString()));
        }
    }
};

// Starts only a core application, with no GUI, so these tests need no display.
QTEST_GUILESS_MAIN(TestBridgeDecision)
#include "tst_bridgedecision.moc"
