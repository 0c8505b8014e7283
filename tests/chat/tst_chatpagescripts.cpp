/*
 * Runs the chat page's scripts apart from the page and compares their results with exact texts.
 * The rule scripts are loaded once into one script engine, and each row is an input or an
 * expression whose result is turned into JSON. The Markdown renderer needs a document, so it runs
 * in a web page and is reached through asynchronous calls. Engine and page are shared by all
 * tests, so globals set by one stay visible to the next, and initTestCase must have loaded
 * everything first. The last test checks how the page and its joined script are put together.
 */
#include "chat/chatpage.h"
#include "support/testmain.h"

#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEnginePage>
#include <QWebEngineProfile>

// The chat page's pure scripts, run directly: the text rules in a script engine, the
// Markdown renderer in a real web page (it builds document nodes).
class TestChatPageScripts : public QObject
{
    Q_OBJECT

private:
    QJSEngine m_js;
    // Declared before the page so that it is destroyed after it: a web page must not outlive its
    // profile.
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<QWebEnginePage> m_page;

    // An error comes back as a value and is not thrown. It is logged and returned, so its text
    // then fails the caller's comparison.
    QJSValue call(const QString &expression)
    {
        const QJSValue value = m_js.evaluate(expression);
        if (value.isError())
            qWarning() << value.toString();
        return value;
    }
    // Takes a single expression, not statements, because it is placed inside a call.
    // JSON.stringify keeps the order in which properties were added, so the expected texts fix the
    // order of the keys as well as their values.
    QString json(const QString &expression)
    {
        return call(QStringLiteral("JSON.stringify(") + expression + QLatin1Char(')')).toString();
    }

    QString inPage(const QString &script)
    {
        // Shared with the callback because the reply may come after the wait has given up and this
        // function has returned. The optional tells "no reply yet" from a reply that is itself
        // null or undefined.
        auto result = std::make_shared<std::optional<QVariant>>();
        m_page->runJavaScript(script, [result](const QVariant &value) { *result = value; });
        // Waiting runs the event loop, without which the callback could never be called.
        if (!QTest::qWaitFor([result] { return result->has_value(); }, 10000))
            return QStringLiteral("<no result>");
        return result->value().toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (const QString &name :
             {QStringLiteral("eventstream.js"), QStringLiteral("mentions.js"), QStringLiteral("desktopactions.js"),
              QStringLiteral("packscope.js"), QStringLiteral("renderrules.js")}) {
            // The name is passed as the file name, so that a script error says which resource it
            // came from.
            const QJSValue loaded = m_js.evaluate(ChatPage::resource(name), name);
            QVERIFY2(!loaded.isError(), qPrintable(loaded.toString()));
        }
        // The "product page" row of the classifier expects this address.
        call(QStringLiteral("TorvaneDesktopActions.setProductAgentPage('https://kov.example/agent.html')"));

        m_profile = std::make_unique<QWebEngineProfile>();
        m_page = std::make_unique<QWebEnginePage>(m_profile.get());
        // The script is written into the page itself, so the renderer has a real document to build
        // nodes in.
        m_page->setHtml(QStringLiteral("<!doctype html><html><body><div id=\"out\"></div><script>")
                        + ChatPage::resource(QStringLiteral("markdown.js"))
                        + QStringLiteral("</script></body></html>"));
        // setHtml returns before the page has loaded, so the type is asked for until the script
        // has run; before that it reads "undefined".
        QTRY_COMPARE_WITH_TIMEOUT(inPage(QStringLiteral("typeof TorvaneMarkdown")), QStringLiteral("object"), 20000);
    }

    void cleanupTestCase()
    {
        // The page goes first because it still uses the profile.
        m_page.reset();
        m_profile.reset();
    }

    void classifier_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected"); // the action's JSON, "null" for none
        QTest::newRow("two hosts, no browser named: two in-app tabs")
            << "launch example.com and docs.example.org"
            << R"({"action":"openInAppBrowserTabs","label":"example.com, docs.example.org","target":"inApp","explicitExternal":false,"tabs":[{"label":"example.com","url":"https://example.com"},{"label":"docs.example.org","url":"https://docs.example.org"}]})";
        // An action for an outside browser carries one address, so docs.example.org is dropped.
        // Naming the browser is also what makes explicitExternal true.
        QTest::newRow("two hosts in Safari: the first only")
            << "launch example.com and docs.example.org in Safari"
            << R"({"action":"openSafariURL","url":"https://example.com","label":"example.com","target":"safari","explicitExternal":true})";
        QTest::newRow("address with trailing punctuation, deduplicated")
            << "open https://example.com/a), https://example.com/a."
            << R"({"action":"openInAppBrowser","url":"https://example.com/a","label":"example.com","target":"inApp","explicitExternal":false})";
        // Only the text between the curly quotes becomes the query, and its space is encoded as
        // %20; the words after the closing quote are left out.
        QTest::newRow("quoted search")
            << "Search the web for \u201cred shoes\u201d and open the first result"
            << R"({"action":"openInAppBrowser","url":"https://www.google.com/search?q=red%20shoes","label":"Search the web for red shoes","target":"inApp","explicitExternal":false})";
        // Without quotes the query begins after "look up" and stops before "and open", so neither
        // "please" nor "reviews?" gets into it.
        QTest::newRow("search up to open")
            << "please look up best espresso grinder and open reviews?"
            << R"({"action":"openInAppBrowser","url":"https://www.google.com/search?q=best%20espresso%20grinder","label":"Search the web for best espresso grinder","target":"inApp","explicitExternal":false})";
        QTest::newRow("one-character search is none") << "search for x"
                                                      << "null";
        // The word "my" does not prevent an action here, although isPublicBrowsingRequest says no
        // to the same message in routeTests.
        QTest::newRow("open my gmail")
            << "open my gmail"
            << R"({"action":"openInAppBrowser","url":"https://mail.google.com/mail/u/0/#inbox","label":"Gmail","target":"inApp","explicitExternal":false})";
        // The classifier is called with an empty list of apps, so this refusal cannot depend on a
        // mail app being connected.
        QTest::newRow("connected-app request is never an action") << "summarize my inbox"
                                                                  << "null";
        // The words name both LinkedIn and its jobs page. The more precise one has to win, or the
        // result would be two tabs.
        QTest::newRow("LinkedIn jobs drops LinkedIn")
            << "open linkedin jobs"
            << R"({"action":"openInAppBrowser","url":"https://www.linkedin.com/jobs/","label":"LinkedIn Jobs","target":"inApp","explicitExternal":false})";
        QTest::newRow("Google Drive drops Google")
            << "pull up google drive in chrome"
            << R"({"action":"openChromeURL","url":"https://drive.google.com/drive/my-drive","label":"Google Drive","target":"chrome","explicitExternal":true})";
        // The label and tabs list Apple first although the message names YouTube first, so the
        // order is not that of the message.
        QTest::newRow("two destinations in app")
            << "open youtube and the apple website"
            << R"({"action":"openInAppBrowserTabs","label":"Apple, YouTube","target":"inApp","explicitExternal":false,"tabs":[{"label":"Apple","url":"https://www.apple.com/"},{"label":"YouTube","url":"https://www.youtube.com/"}]})";
        // The address is the one handed over in initTestCase, not one fixed in the classifier.
        QTest::newRow("product page")
            << "take me to torvane"
            << R"({"action":"openInAppBrowser","url":"https://kov.example/agent.html","label":"Kov AI","target":"inApp","explicitExternal":false})";
        // Closing needs no address and no explicitExternal, so neither key may appear in the JSON.
        QTest::newRow("close Safari tab")
            << "close the current safari tab"
            << R"({"action":"closeSafariTab","label":"active Safari tab","target":"safari"})";
        // With no browser named the in-app one is meant, and the capital letter makes no
        // difference.
        QTest::newRow("close tab")
            << "Close tab"
            << R"({"action":"closeInAppBrowser","label":"Kov AI browser workspace","target":"inApp"})";
        QTest::newRow("previous Chrome tab")
            << "go to the previous chrome tab"
            << R"({"action":"switchChromeTab","direction":"previous","label":"previous Chrome tab","target":"chrome"})";
        // "Back" has to be understood as the previous tab even though that word is not in the
        // message.
        QTest::newRow("switch back")
            << "switch back one tab"
            << R"({"action":"switchInAppBrowserTab","direction":"previous","label":"previous Kov AI browser tab","target":"inApp"})";
        QTest::newRow("next tab")
            << "next tab please"
            << R"({"action":"switchInAppBrowserTab","direction":"next","label":"next Kov AI browser tab","target":"inApp"})";
        // A browser named without a site opens the application itself, so the action has no url.
        QTest::newRow("open Safari")
            << "open safari"
            << R"({"action":"openSafariApp","label":"Safari","target":"safari","explicitExternal":true})";
        QTest::newRow("open Chrome")
            << "Open Chrome"
            << R"({"action":"openChromeApp","label":"Google Chrome","target":"chrome","explicitExternal":true})";
        QTest::newRow("plain question") << "What is a good name for a bakery?"
                                        << "null";
    }

    void classifier()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        // Passed as a global and not written into the script, so quotes and other special
        // characters in a message need no escaping.
        m_js.globalObject().setProperty(QStringLiteral("message"), message);
        QCOMPARE(json(QStringLiteral("TorvaneDesktopActions.classifyDesktopAction(message, [])")), expected);
    }

    void routeTests_data()
    {
        QTest::addColumn<QString>("message");
        // The names are joined with commas in the order the test asks, so a row naming one route
        // also requires the other three to say no.
        QTest::addColumn<QString>("routes"); // browsing, managed, image, connected app
        QTest::newRow("open a host") << "open example.com"
                                     << "browsing";
        QTest::newRow("visit after a word") << "please visit news.example.org today"
                                            << "browsing";
        // This row and the next differ only in "my", which is enough to take the message out of
        // public browsing.
        QTest::newRow("open gmail is browsing") << "open gmail"
                                                << "browsing";
        QTest::newRow("open my gmail is nothing") << "open my gmail"
                                                  << "";
        QTest::newRow("live monitor") << "show the live monitor in the browser"
                                      << "managed";
        QTest::newRow("monitor then word") << "in-app monitor view please"
                                           << "managed";
        QTest::newRow("image command") << "/image a cat"
                                       << "image";
        // Polite words before the verb and two adjectives before "logo" are still accepted; the
        // next row has four adjectives and is not.
        QTest::newRow("polite image") << "Could you please make me a beautiful square logo"
                                      << "image";
        QTest::newRow("four adjectives is no image") << "make a new clean simple square logo"
                                                     << "";
        // "Generate" by itself does not ask for an image; the thing asked for has to be one.
        QTest::newRow("generate a report") << "generate a report"
                                           << "";
        QTest::newRow("mention of a connected app") << "summarize @slack"
                                                    << "connected";
        // GitHub is not in the list the test passes, which holds only Slack, so such a data
        // request is recognised without the app being connected.
        QTest::newRow("connector data request") << "list my github issues"
                                                << "connected";
        QTest::newRow("own mail") << "find invoices in our mailbox"
                                  << "connected";
        // Slack is in the list here, but opening is navigation and asks for no data, so the app's
        // name alone does not decide.
        QTest::newRow("navigation without data verb") << "open slack channels"
                                                      << "";
    }

    void routeTests()
    {
        QFETCH(QString, message);
        m_js.globalObject().setProperty(QStringLiteral("message"), message);
        // Every route is asked for every message, so one that matched twice would show up as two
        // names.
        QStringList routes;
        if (call(QStringLiteral("TorvaneDesktopActions.isPublicBrowsingRequest(message)")).toBool())
            routes << QStringLiteral("browsing");
        if (call(QStringLiteral("TorvaneDesktopActions.isManagedBrowserRequest(message)")).toBool())
            routes << QStringLiteral("managed");
        if (call(QStringLiteral("TorvaneDesktopActions.isImageRequest(message)")).toBool())
            routes << QStringLiteral("image");
        if (call(QStringLiteral("TorvaneDesktopActions.isConnectedAppRequest(message, [{slug:'slack',name:'Slack'}])"))
                .toBool())
            routes << QStringLiteral("connected");
        QTEST(routes.join(QLatin1Char(',')), "routes");
    }

    void eventStream_data()
    {
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<QString>("events"); // JSON array of the data texts, or the error
        QTest::newRow("LF events") << QStringList{"data: {\"a\":1}\n\ndata: {\"a\":2}\n\n"}
                                   << QStringLiteral("[\"{\\\"a\\\":1}\",\"{\\\"a\\\":2}\"]");
        // The first CRLF is cut between its two characters, and the blank line that ends the
        // second event comes in a chunk of its own. The second event also has no space after
        // "data:".
        QTest::newRow("CRLF split across chunks")
            << QStringList{"data: one\r", "\n\r\ndata:two\r\n", "\r\n"} << R"(["one","two"])";
        // The data lines of one event are joined with a line break. The three spaces before b are
        // removed, and the event and id fields add nothing to the result.
        QTest::newRow("multi-line data") << QStringList{"event: x\ndata: a\ndata:   b\nid: 3\n\n"}
                                         << QStringLiteral("[\"a\\nb\"]");
        // The comment line, the empty data field and the extra blank lines produce no entries, so
        // callers never receive an empty text.
        QTest::newRow("empty events skipped") << QStringList{": ping\n\ndata:\n\n\n\ndata: z\n\n"} << R"(["z"])";
        // The two chunks join to "data: partial", but no blank line ends the event, so nothing is
        // handed out.
        QTest::newRow("unfinished event waits") << QStringList{"data: par", "tial"} << "[]";
        // With its prefix the text is 256006 characters long and has no blank line. The parser
        // throws instead of holding on to an event that never ends.
        QTest::newRow("unfinished event over the cap")
            << QStringList{QStringLiteral("data: ") + QString(256000, QLatin1Char('x'))} << "Invalid stream";
    }

    void eventStream()
    {
        QFETCH(QStringList, chunks);
        QFETCH(QString, events);
        // Turned into a script array, which the forEach below needs.
        m_js.globalObject().setProperty(QStringLiteral("chunks"), m_js.toScriptValue(chunks));
        // One parser takes all chunks of a row, since it must carry unfinished text from one push
        // to the next. An exception is caught and returned as its message, so that rows can expect
        // one.
        const QJSValue result = call(QStringLiteral(
            "(function(){ var p = TorvaneEventStream.createParser(); var out = [];"
            " try { chunks.forEach(function(c){ out = out.concat(p.push(c)); }); } catch (e) { return e.message; }"
            " return JSON.stringify(out); })()"));
        QCOMPARE(result.toString(), events);
    }

    void streamEvents_data()
    {
        QTest::addColumn<QString>("data");
        // Either the job's id, or the error's message followed by its final flag.
        QTest::addColumn<QString>("outcome");
        QTest::newRow("progress of the run") << R"({"ok":true,"job":{"id":"job-1","status":"running"}})"
                                             << "job-1";
        // The event is well formed but belongs to job-2 while job-1 is being followed, so it is
        // treated as a broken stream.
        QTest::newRow("another run") << R"({"ok":true,"job":{"id":"job-2"}})"
                                     << "Invalid stream / false";
        // The parse failure must be reported in the stream's own words, not as the engine's syntax
        // error.
        QTest::newRow("not JSON") << "{"
                                  << "Invalid stream / false";
        // With no status and no error text, the default words are used and the failure is not
        // final.
        QTest::newRow("not ok") << R"({"ok":false})"
                                << "Reconnecting to your run\u2026 / false";
        // Here the service's own text is kept, and the 401 makes the failure final.
        QTest::newRow("signed out") << R"({"ok":false,"status":401,"error":"Sign in to reconnect."})"
                                    << "Sign in to reconnect. / true";
    }

    void streamEvents()
    {
        QFETCH(QString, data);
        m_js.globalObject().setProperty(QStringLiteral("data"), data);
        // The flag is written out as text, so an error without one would read "undefined" and fail
        // the row.
        QTEST(call(QStringLiteral("(function(){ try { return TorvaneEventStream.interpretEvent(data, 'job-1').job.id; }"
                                  " catch (e) { return e.message + ' / ' + e.final; } })()"))
                  .toString(),
              "outcome");
    }

    void mentions_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("query"); // "null" when the menu stays closed
        // The query comes back in lower case. The inner quotes are part of the JSON, which keeps a
        // text apart from a bare null.
        QTest::newRow("at start") << "@Sl"
                                  << "\"sl\"";
        QTest::newRow("after space") << "ask @git"
                                     << "\"git\"";
        // An empty query is not the same as null: the at sign alone already opens the menu.
        QTest::newRow("bare at sign") << "hi @"
                                      << "\"\"";
        // The at sign has to stand at the start or after a space, or typing a mail address would
        // open the menu.
        QTest::newRow("inside a word") << "mail@slack"
                                       << "null";
        // This row and the next fix the limit: 32 characters after the at sign are still a query,
        // 33 are not.
        QTest::newRow("32 characters") << QStringLiteral("@") + QString(32, QLatin1Char('a'))
                                       << QStringLiteral("\"%1\"").arg(QString(32, QLatin1Char('a')));
        QTest::newRow("33 characters") << QStringLiteral("@") + QString(33, QLatin1Char('a')) << "null";
        QTest::newRow("line break") << "@a\nb"
                                    << "null";
    }

    void mentions()
    {
        QFETCH(QString, before);
        m_js.globalObject().setProperty(QStringLiteral("before"), before);
        QTEST(json(QStringLiteral("TorvaneMentions.mentionQuery(before)")), "query");
    }

    void mentionMatches()
    {
        // Twelve apps match "tool", more than the menu may list, and GitHub is there to be found
        // by the middle of its name.
        call(QStringLiteral(
            "var apps = []; for (var i = 0; i < 12; i++) apps.push({slug: 'app_' + i, name: 'Tool ' + i});"
            " apps.push({slug: 'github', name: 'GitHub'});"));
        // All twelve match, so the 8 is the cap on the number of results.
        QCOMPARE(json(QStringLiteral("TorvaneMentions.matchConnectedApps(apps, 'tool').length")), QStringLiteral("8"));
        QCOMPARE(
            json(QStringLiteral("TorvaneMentions.matchConnectedApps(apps, 'hub').map(function(a){return a.slug})")),
            QStringLiteral(R"(["github"])"));
        QCOMPARE(json(QStringLiteral("TorvaneMentions.logoPath('github', ['github'])")),
                 QStringLiteral(R"("/logos/github.png")"));
        // Only a slug from the given list is turned into a path, so "../x" gives none.
        QCOMPARE(json(QStringLiteral("TorvaneMentions.logoPath('../x', ['github'])")), QStringLiteral("null"));
    }

    // The pack scope: which conversations match a selection, what a message carries, and
    // which stored conversations give way to a new one.
    void packScope_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        // These become globals of the shared engine, where the rows' expressions find them later.
        // The first pack has a numeric version and no access policy; the second has a complete
        // policy.
        call(QStringLiteral(
            "var commerce = {id: 'business-commerce', version: 2, title: 'Commerce', subtitle: 'Orders, Stock',"
            " workspaceName: 'Commerce Workspace'};"
            " var restricted = {id: 'business-healthcare', accessPolicy: {id: 'p1', requiredDataMode: 'synthetic',"
            " requiredAttestationId: 'a1', connectedApps: 'disabled'}};"));
        // Three differences must not matter here: the text '2' against the number 2, spaces around
        // the helper id, and a null workflow against one left out.
        QTest::newRow("service echoes the version as text, ids untrimmed")
            << "TorvanePackScope.selectionsMatch({packId: 'p', packVersion: '2', helperId: ' h ', workflowId: null},"
               " {packId: 'p', packVersion: 2, helperId: 'h'})"
            << "true";
        QTest::newRow("missing version is 1")
            << "TorvanePackScope.selectionsMatch({packId: 'p'}, {packId: 'p', packVersion: 1})"
            << "true";
        QTest::newRow("blank helper is none")
            << "TorvanePackScope.selectionsMatch({packId: 'p', helperId: '  '}, {packId: 'p'})"
            << "true";
        QTest::newRow("another helper")
            << "TorvanePackScope.selectionsMatch({packId: 'p', helperId: 'a'}, {packId: 'p', helperId: 'b'})"
            << "false";
        QTest::newRow("another workflow")
            << "TorvanePackScope.selectionsMatch({packId: 'p'}, {packId: 'p', workflowId: 'w'})"
            << "false";
        // Follows from a missing version being 1: the left side has 2, so the two differ.
        QTest::newRow("another version")
            << "TorvanePackScope.selectionsMatch({packId: 'p', packVersion: 2}, {packId: 'p'})"
            << "false";
        QTest::newRow("one side missing") << "TorvanePackScope.selectionsMatch(null, {packId: 'p'})"
                                          << "false";
        // Two empty selections are equal field by field, yet they do not match, since there is no
        // pack to agree on.
        QTest::newRow("neither names a pack") << "TorvanePackScope.selectionsMatch({}, {})"
                                              << "false";
        // In a selection an empty id becomes null and its key stays, unlike the context below,
        // which leaves the key out.
        QTest::newRow("selection keeps the version a number")
            << "TorvanePackScope.currentSelection(commerce, 'commerce-orders', '')"
            << R"({"packId":"business-commerce","packVersion":2,"helperId":"commerce-orders","workflowId":null})";
        QTest::newRow("no selection outside packs") << "TorvanePackScope.currentSelection(null, 'h', 'w')"
                                                    << "null";
        QTest::newRow("context sends the version as text and leaves out empty ids")
            << "TorvanePackScope.workspaceContext(commerce, '', 'commerce-launch')"
            << R"({"packId":"business-commerce","packVersion":"2","workflowId":"commerce-launch"})";
        QTest::newRow("context without a version") << "TorvanePackScope.workspaceContext({id: 'p'}, 'h', null)"
                                                   << R"({"packId":"p","packVersion":"1","helperId":"h"})";
        // The policy's connectedApps setting is not part of this context; connectedAppsDisabled
        // reads it separately.
        QTest::newRow("access context when the policy is complete")
            << "TorvanePackScope.accessContext(restricted)"
            << R"({"policyId":"p1","dataMode":"synthetic","attestationId":"a1"})";
        // This policy lacks requiredAttestationId. The answer is null as a whole, never a context
        // with some fields absent.
        QTest::newRow("no access context for an incomplete policy")
            << "TorvanePackScope.accessContext({id: 'p', accessPolicy: {id: 'p1', requiredDataMode: 'x'}})"
            << "null";
        QTest::newRow("connected apps disabled") << "TorvanePackScope.connectedAppsDisabled(restricted)"
                                                 << "true";
        // Encoding turns "a b/c" into "a%20b%2Fc". The pack's id and, for a conversation, the
        // thread's id follow after dots.
        QTest::newRow("keys scope the account by its encoded id")
            << "[TorvanePackScope.threadKey('a b/c', commerce), TorvanePackScope.conversationKey('a b/c', commerce, "
               "'t1')]"
            << R"(["torvane.pack.thread.a%20b%2Fc.business-commerce","torvane.pack.conversation.a%20b%2Fc.business-commerce.t1"])";
        // The list holds the other stored conversations, so 19 of them and the new one make 20,
        // which is still allowed.
        QTest::newRow("nineteen others leave room") << "TorvanePackScope.keysToEvict(Array.from({length: 19}, "
                                                       "function(_, i) { return {key: 'k' + i, savedAt: i}; }))"
                                                    << "[]";
        // Twenty others and the new one make 21, so one has to go. Saved times run from 100 down
        // to 81, and k19 has the lowest.
        QTest::newRow("the twenty-first evicts the one saved longest ago")
            << "TorvanePackScope.keysToEvict(Array.from({length: 20}, function(_, i) { return {key: 'k' + i, savedAt: "
               "100 - i}; }))"
            << R"(["k19"])";
        // Twenty-one others and the new one make 22, so two have to go. The unreadable time of
        // "bad" ranks below the 1 of "old", so it comes first.
        QTest::newRow("entries without a saved time go first")
            << "TorvanePackScope.keysToEvict([{key: 'old', savedAt: 1}, {key: 'bad', savedAt: 'x'}].concat("
               "Array.from({length: 19}, function(_, i) { return {key: 'k' + i, savedAt: 50 + i}; })))"
            << R"(["bad","old"])";
        // The pending message is left out before counting, so the last 80 of m0 to m89 begin at
        // m10. Events are cut at the other end: e0 to e29 stay.
        QTest::newRow("stored conversation: last 80 settled messages, first 30 events")
            << "(function() { var m = []; for (var i = 0; i < 90; i++) m.push({id: 'm' + i}); m.push({id: 'p', "
               "pending: true});"
               " var e = []; for (var j = 0; j < 40; j++) e.push({id: 'e' + j});"
               " var r = TorvanePackScope.conversationRecord({packId: 'p', helperId: ''}, m, e, 7);"
               " return [r.packSelection, r.savedAt, r.messages.length, r.messages[0].id, r.events.length, "
               "r.events[29].id]; })()"
            << R"([{"packId":"p","packVersion":1,"helperId":null,"workflowId":null},7,80,"m10",30,"e29"])";
        // The subtitle "Orders, Stock" is put in lower case because it stands in the middle of the
        // welcome sentence.
        QTest::newRow("texts of a pack")
            << "TorvanePackScope.texts(commerce, 'Live backend', 'Auto')"
            << R"({"workspaceTitle":"Commerce Workspace","welcomeTitle":"What should Commerce handle?","welcomeText":"This chat and its active agents stay focused on orders, stock.","sectionTitle":"Commerce activity","runtimeText":"Commerce scope · Live backend · Auto"})";
        // Card b is passed over for having no prompt, while c counts although it has no title.
        // With a, c and d the three places are taken, so e is left out.
        QTest::newRow("workflow cards: the first three with a prompt")
            << "TorvanePackScope.workflowCards({workflows: [{id: 'a', title: 'A', prompt: 'pa'}, {id: 'b', title: 'B'},"
               " {id: 'c', prompt: 'pc'}, {id: 'd', prompt: 'pd'}, {id: 'e', prompt: 'pe'}]}).map(function(c) { return "
               "c.id; })"
            << R"(["a","c","d"])";
    }

    void packScope()
    {
        QFETCH(QString, expression);
        QTEST(json(expression), "expected");
    }

    void markdown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        // The tags must end up as text. innerHTML writes such text with &lt; and &gt;, while a
        // real element would show as a tag.
        QTest::newRow("HTML shows literally") << "<img src=x onerror=alert(1)> <b>hi</b>"
                                              << "<p>&lt;img src=x onerror=alert(1)&gt; &lt;b&gt;hi&lt;/b&gt;</p>";
        QTest::newRow("inline bold and code") << "a **b** `<c>`"
                                              << "<p>a <strong>b</strong> <code>&lt;c&gt;</code></p>";
        // Lines of a paragraph are trimmed and joined with one space; only the blank line starts a
        // new paragraph.
        QTest::newRow("paragraph lines joined") << "one\n  two  \n\nthree"
                                                << "<p>one two</p><p>three</p>";
        // With no closing fence the code runs to the end of the text. The language name is
        // dropped, and the indentation of the last line is kept.
        QTest::newRow("unclosed fence") << "before\n```js\nlet a = 1;\n  b"
                                        << "<p>before</p><pre><code>let a = 1;\n  b</code></pre>";
        // Both "3." and "4)" mark items of one list. Only the first number is kept, as the start
        // attribute; later ones follow from counting.
        QTest::newRow("numbered list starts at 3") << "3. a\n4) b"
                                                   << "<ol start=\"3\"><li>a</li><li>b</li></ol>";
        // "-" and "*" continue the same list, but changing from bullets to numbers closes it. A
        // list that starts at 1 has no start attribute.
        QTest::newRow("bullets then numbers are two lists") << "- a\n* b\n1. c"
                                                            << "<ul><li>a</li><li>b</li></ul><ol><li>c</li></ol>";
        QTest::newRow("heading and quote") << "## Title\n> said"
                                           << "<h3>Title</h3><blockquote>said</blockquote>";
        QTest::newRow("four hashes is text") << "#### x"
                                             << "<p>#### x</p>";
        QTest::newRow("CRLF") << "a\r\n\r\nb"
                              << "<p>a</p><p>b</p>";
        // The figure comes from the test's own generatedImage callback, so its text shows which
        // file id the renderer passed on.
        QTest::newRow("generated image line") << "![Generated image](/api/files/read?fileId=abc_1-2)"
                                              << "<figure>abc_1-2</figure>";
        // An id this long is not accepted as a file id, so the whole line stays ordinary text and
        // the callback is not used.
        QTest::newRow("image id of 129 characters")
            << QStringLiteral("![Generated image](/api/files/read?fileId=%1)").arg(QString(129, QLatin1Char('a')))
            << QStringLiteral("<p>![Generated image](/api/files/read?fileId=%1)</p>")
                   .arg(QString(129, QLatin1Char('a')));
        // The image form counts only when it is alone on its line.
        QTest::newRow("image with other text") << "see ![Generated image](/api/files/read?fileId=a)"
                                               << "<p>see ![Generated image](/api/files/read?fileId=a)</p>";
    }

    void markdown()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        // The text is made a script literal by writing it as a one-element JSON array and cutting
        // off the brackets: ["a"] becomes "a". Quotes, line breaks and backslashes arrive already
        // escaped that way.
        const QString script
            = QStringLiteral("(function(){ var out = document.getElementById('out');"
                             " TorvaneMarkdown.renderMarkdownInto(out, %1, {generatedImage: function(id){"
                             "   var f = document.createElement('figure'); f.textContent = id; return f; }});"
                             " return out.innerHTML; })()")
                  .arg(QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact))
                           .mid(1)
                           .chopped(1));
        QCOMPARE(inPage(script), html);
    }

    // The renderer's rules: which messages a new state changes, how much of a thread is
    // built, how far a long message shows and how a reveal advances.
    void renderRules_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        // painted remembers the look of each message by id, as if it had been drawn. changed then
        // compares a later list with those looks and returns the ids to update and the keys to
        // remove. copy makes new objects with the same content, so a rule that compared objects by
        // identity would report changes where there are none.
        call(QStringLiteral(
            "var R = TorvaneRenderRules;"
            " function painted(list) { var looks = new Map(); list.forEach(function (m) { looks.set(m.id, "
            "R.lookOf(m)); });"
            "   return { look: function (k) { return looks.get(k); }, keys: Array.from(looks.keys()) }; }"
            " function changed(before, after, first) { var p = painted(before); var c = R.changes(p.look, p.keys, "
            "after,"
            "   R.keysOf(after), first || 0); return { update: c.update.map(function (i) { return after[i].id; }), "
            "remove: c.remove }; }"
            " var thread = [{id: 'u1', role: 'user', content: 'Hi'}, {id: 'a1', role: 'assistant', content: 'Hello'},"
            "   {id: 'u2', role: 'user', content: 'More?'}, {id: 'a2', role: 'assistant', content: 'Sure'}];"
            " function copy(list) { return JSON.parse(JSON.stringify(list)); }"));
        QTest::newRow("a refresh that brings nothing new changes nothing") << "changed(thread, copy(thread))"
                                                                           << R"({"update":[],"remove":[]})";
        // Works on a copy, since changing the shared thread would alter the "before" side too, and
        // every later row.
        QTest::newRow("a streamed answer changes only itself")
            << "(function () { var next = copy(thread); next[3].content += ' thing'; return changed(thread, next); })()"
            << R"({"update":["a2"],"remove":[]})";
        QTest::newRow("a new turn adds two") << "changed(thread, thread.concat([{id: 'u3', role: 'user', content: "
                                                "'Q'}, {id: 'p', role: 'assistant', pending: true}]))"
                                             << R"({"update":["u3","p"],"remove":[]})";
        // The id stays "p" while the message goes from pending to answered, so it is updated in
        // place and nothing is removed.
        QTest::newRow("the placeholder becomes the answer")
            << "changed(thread.concat([{id: 'p', role: 'assistant', pending: true}]), thread.concat([{id: 'p', role: "
               "'assistant', content: 'A'}]))"
            << R"({"update":["p"],"remove":[]})";
        QTest::newRow("a message gone is removed")
            << "changed(thread, thread.filter(function (m) { return m.id !== 'a1'; }))"
            << R"({"update":[],"remove":["a1"]})";
        // The words equal those of u1, but the id is new, so looks are compared only between
        // messages with the same id.
        QTest::newRow("another thread replaces all") << "changed(thread, [{id: 'x', role: 'user', content: 'Hi'}])"
                                                     << R"({"update":["x"],"remove":["u1","a1","u2","a2"]})";
        // With 2 as the first built index, u1 and a1 are still in the thread but lie before the
        // built part, so what was painted of them has to go.
        QTest::newRow("messages before the built part are neither painted nor kept")
            << "changed(thread, copy(thread), 2)"
            << R"({"update":[],"remove":["u1","a1"]})";
        // Only the words after the context wrapper count towards the look, so the message is not
        // drawn again when the wrapped form arrives.
        QTest::newRow("the same words from the pack's context look the same")
            << "changed([{id: 'u', role: 'user', content: 'Plan'}], [{id: 'u', role: 'user', content:"
               " '[[TORVANE_WORKSPACE_CONTEXT]]pack[[END_TORVANE_WORKSPACE_CONTEXT]] User request: Plan'}])"
            << R"({"update":[],"remove":[]})";
        QTest::newRow("a missing role reads as the assistant's")
            << "changed([{id: 'm', content: 'x'}], [{id: 'm', role: 'assistant', content: 'x'}])"
            << R"({"update":[],"remove":[]})";
        // The result keeps one entry per message, so keys and messages share their indexes. A
        // repeated id gives null, the number 7 becomes text, and a missing or empty id gives a NUL
        // character followed by its place, here 2 and 4.
        QTest::newRow("a repeated id is shown once, a missing one by its place")
            << "R.keysOf([{id: 'a'}, {id: 'a'}, {}, {id: 7}, {id: ''}])"
            << "[\"a\",null,\"\\u00002\",\"7\",\"\\u00004\"]";
        // The setup note is recognised by the start of its id, since a number follows it.
        QTest::newRow("listing leaves out the welcome and setup notes")
            << "R.visibleMessages([{id: 'local-ai-welcome'}, {id: 'local-openai-setup-1'}, {id: 'm'}]).map(function "
               "(m) { return m.id; })"
            << R"(["m"])";
        // A listing kept from state to state lists as the two rules do from scratch: each
        // step's {ids, keys} or "same".
        call(QStringLiteral(
            "function listedAlong(steps) { var listing = R.createListing(); return steps.map(function (messages) {"
            "   var l = listing.list(messages); var visible = R.visibleMessages(messages); var keys = "
            "R.keysOf(visible);"
            "   var indexed = keys.every(function (k, i) { return k === null || l.indexOf(k) === i; }) && "
            "l.indexOf('gone') === -1;"
            "   return JSON.stringify(l.messages) === JSON.stringify(visible) && JSON.stringify(l.keys) === "
            "JSON.stringify(keys)"
            "     && indexed ? 'same' : JSON.stringify({ids: l.messages.map(function (m) { return m.id; }), keys: "
            "l.keys}); }); }"));
        // The steps append a message, change one under the same id, replace every object by an
        // equal copy, switch threads and end with an empty list. One listing lives through them
        // all, so anything it kept too long would show.
        QTest::newRow("a listing follows a stream, a refresh and another thread")
            << "listedAlong([thread, thread.concat([{id: 'p', pending: true}]), thread.concat([{id: 'p', content: "
               "'A'}]),"
               " copy(thread), [{id: 'x'}], []])"
            << R"(["same","same","same","same","same","same"])";
        // Hidden notes come before and between the rest, so places in the listing differ from
        // places in the state. The number 7 and the text '7' lead to the same key and count as a
        // repeat.
        QTest::newRow("a listing follows hidden notes, repeated and missing ids")
            << "listedAlong([[{id: 'local-ai-welcome'}, {id: 'a'}, {}, {id: 'a'}], [{id: 'local-ai-welcome'}, {id: "
               "'a'}, {}, {id: 'b'},"
               " {id: 'local-openai-setup-2'}, {id: 'a'}, {id: ''}], [{id: 'a'}, {}, {id: 'b'}], [{id: 'b'}, {id: "
               "'a'}, {id: 7}, {id: '7'}]])"
            << R"(["same","same","same","same"])";
        // The array and the object stay the same and only the id changes, so a listing that relied
        // on identity would return its old keys. The third message now repeats u2, hence the null,
        // and a1 is no longer found.
        QTest::newRow("a listing sees an id changed in place")
            << "(function () { var list = copy(thread); var listing = R.createListing(); listing.list(list); "
               "list[1].id = 'u2';"
               " var l = listing.list(list); return [l.keys, l.indexOf('a1'), l.indexOf('u2')]; })()"
            << R"([["u1","u2",null,"a2"],-1,1])";
        // The second argument is -1 when no built message is found. 20000 - 40 gives 19960; in the
        // second call all 12 are wanted, which gives 0.
        QTest::newRow("a thread never built starts with its newest forty")
            << "[R.windowStart(20000, -1, 0, 40), R.windowStart(12, -1, 0, 12)]"
            << "[19960,0]";
        // Keeping 500 messages would start at 2002 - 500 = 1502 and drop two at the top; the start
        // stays with the oldest built message instead.
        QTest::newRow("the built part keeps its oldest message as messages arrive")
            << "R.windowStart(2002, 1500, 500, 40)"
            << "1500";
        // 2000 - 300 = 1700: the 300 built before outweigh the 40 a fresh thread starts with.
        QTest::newRow("the oldest built gone: as many as were built") << "R.windowStart(2000, -1, 300, 40)"
                                                                      << "1700";
        // The text has 14 characters with line breaks at 4 and 9. The later one lies within the 12
        // allowed, and the length includes it: 10.
        QTest::newRow("a long message shows up to the last line break in reach")
            << "R.shownLength('aaaa\\nbbbb\\ncccc', 12)"
            << "10";
        // The only line break is at 1 and would leave 2 of 12 characters showing, so it is passed
        // over and the limit applies.
        QTest::newRow("without a line break in the second half: the limit")
            << "R.shownLength('a\\nbbbbbbbbbbbbbbbbb', 12)"
            << "12";
        // The emoji takes places 3 and 4, so a cut at 4 would halve it and the length steps back
        // to 3.
        QTest::newRow("never inside a surrogate pair") << "R.shownLength('abc\\ud83d\\ude00defghijk', 4)"
                                                       << "3";
        QTest::newRow("short messages show whole") << "R.shownLength('short', 40000)"
                                                   << "5";
        // The arguments are text, start and size. From 0 with size 7 the last break in reach is at
        // 5, so the slice ends at 6. From 6 with size 4 it is at 8, which gives 9. The third text
        // fits whole and ends at 5, despite its break at 2.
        QTest::newRow("a slice ends after its last line break")
            << "[R.sliceEnd('aa\\nbb\\ncc\\ndd', 0, 7), R.sliceEnd('aa\\nbb\\ncc\\ndd', 6, 4), R.sliceEnd('aa\\nbb', "
               "0, 40)]"
            << "[6,9,5]";
        // First 2 + 3 = 5. Next, an end at 3 would split the pair at places 2 and 3, so it is 2.
        // In the last case stepping back would give 0 and the slicing would never move on, so the
        // pair is split at 1.
        QTest::newRow("a slice without a line break ends at its size, before a surrogate pair where it can")
            << "[R.sliceEnd('aaaaaaaa', 2, 3), R.sliceEnd('ab\\ud83d\\ude00cd', 0, 3), R.sliceEnd('\\ud83d\\ude00cd', "
               "0, 1)]"
            << "[5,2,1]";
        // Two leading spaces, five letters and two spaces after the word make 9, so the next step
        // begins right at "world".
        QTest::newRow("a word with its spaces") << "R.nextWord('  hello  world', 0)"
                                                << "9";
        // Without this limit a long address or line of code would appear all at once.
        QTest::newRow("a long word in pieces of 32")
            << QStringLiteral("R.nextWord('%1', 0)").arg(QString(100, QLatin1Char('x'))) << "32";
        // The piece of 32 would end between the halves of the emoji, so it stops at 31 and leaves
        // the pair for the next step.
        QTest::newRow("a reveal never splits a surrogate pair")
            << QStringLiteral("R.nextWord('%1\\ud83d\\ude00', 0)").arg(QString(31, QLatin1Char('x'))) << "31";
    }

    void renderRules()
    {
        QFETCH(QString, expression);
        QTEST(json(expression), "expected");
    }

    // A growing text renders to the same document as rendering it whole, whichever way it
    // grows; a text that is no continuation starts over.
    void markdownGrowsInPlace_data()
    {
        QTest::addColumn<QString>("text");
        // Contains each kind of change between blocks, including a blank line inside the fence,
        // which must not end the code.
        QTest::newRow("paragraphs, lists and a fence")
            << "## Plan\n\nFirst **step** and `code`.\n- one\n- two\n1. three\n\n```js\nlet a = 1;\n\nlet b;\n```\n> "
               "done\nlast line";
        QTest::newRow("an open fence at the end") << "text\n```\ncode\n  more";
        // When it grows by single characters, some renders end between the CR and its LF, and the
        // result must still be the same.
        QTest::newRow("CRLF line ends") << "a\r\nb\r\n\r\n- c\r\n";
        // Until the closing bracket arrives the line is ordinary text, so the renderer has to
        // replace what it has already drawn for it.
        QTest::newRow("a generated image line") << "Here:\n![Generated image](/api/files/read?fileId=img_1)\nafter";
        QTest::newRow("a list continued after its first item") << "- a\n- b\n* c\n\n2. d\n3. e";
    }

    void markdownGrowsInPlace()
    {
        QFETCH(QString, text);
        // The same one-element array method as in markdown(), giving a quoted and escaped script
        // literal.
        const QString literal
            = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
        // The text is rendered whole once as the reference. It is then grown by 1, 2 and 5
        // characters a time with a fresh renderer for each, starting from an empty text and ending
        // with a render of the full one. A fourth renderer is given an unrelated text after the
        // first and must show only that.
        const QString script
            = QStringLiteral(
                  "(function(){ var text = %1; var options = {generatedImage: function(id){"
                  "   var f = document.createElement('figure'); f.textContent = id; return f; }};"
                  " var whole = document.createElement('div'); TorvaneMarkdown.renderMarkdownInto(whole, text, "
                  "options);"
                  " var out = [];"
                  " [1, 2, 5].forEach(function (step) { var grown = document.createElement('div');"
                  "   var r = TorvaneMarkdown.createRenderer(grown, options);"
                  "   for (var end = 0; end < text.length; end += step) { r.render(text.slice(0, end)); }"
                  "   r.render(text); out.push(grown.innerHTML === whole.innerHTML ? 'same' : grown.innerHTML); });"
                  " var other = document.createElement('div'); var r2 = TorvaneMarkdown.createRenderer(other, options);"
                  " r2.render(text); r2.render('fresh **start**');"
                  " out.push(other.innerHTML === '<p>fresh <strong>start</strong></p>' ? 'same' : other.innerHTML);"
                  " return out.join(','); })()")
                  .arg(literal);
        // Three step sizes and the restart make four results. A mismatch puts the HTML it produced
        // in the place of its "same".
        QCOMPARE(inPage(script), QStringLiteral("same,same,same,same"));
    }

    void assembledPageLoadsItsScriptFromTheClient()
    {
        const QString page = ChatPage::html();
        // Counting the opening tag makes sure that no script is left inline beside the one loaded
        // by address.
        QCOMPARE(page.count(QStringLiteral("<script")), 1);
        QVERIFY(page.contains(QStringLiteral("<script src=\"torvane-page://chat/page.js\"></script>")));
        QVERIFY(page.contains(QStringLiteral("<title>Kov AI Operator</title>")));
        // The page's text stays small: it is what the engine copies over before the page starts.
        QVERIFY2(page.toUtf8().size() < 32 * 1024, QByteArray::number(page.toUtf8().size()));

        // The theme comes first, then every page script in its order, as one script.
        const QString script = QString::fromUtf8(ChatPage::script());
        // The place of the last piece found. Each search starts from it, so the pieces are found
        // only if they stand in the expected order.
        qsizetype at = script.indexOf(QStringLiteral("window.torvaneApplyDesktopTheme"));
        QVERIFY(at >= 0);
        for (const QString &name : ChatPage::scriptFiles()) {
            const qsizetype next = script.indexOf(ChatPage::resource(name), at);
            // Also fails for a missing script, as indexOf then gives -1 and the place is never
            // negative. The strict comparison keeps two scripts from matching at the same place.
            QVERIFY2(next > at, qPrintable(name));
            at = next;
        }
        // The bytes were decoded above, and decoding replaces invalid UTF-8, so only a script that
        // is valid throughout comes back unchanged.
        QCOMPARE(ChatPage::script(), script.toUtf8());
    }
};

KOV_TEST_MAIN(TestChatPageScripts)
#include "tst_chatpagescripts.moc"
