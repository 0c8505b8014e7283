#include "chatpagefixture.h"
#include "host/pagebridge.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QWebEngineScript>

// Long conversations in the chat page, shown in a window: a refresh that brings nothing new
// touches nothing and a changed message is the only one repainted; a long thread shows its
// newest messages first and builds older ones as they come into view; a very long message
// shows its first part and the rest on request; a reply of megabytes, read apart from the
// page, arrives whole and in order, is dropped once stale and fails as a small one would.
class TestChatLongThreads : public QObject
{
    Q_OBJECT

private:
    ChatPageFixture f;
    QQuickWindow window;

    void seedThread(const QString &id, int count, const std::function<QString(int)> &content,
                    const QString &idPrefix = QStringLiteral("m"))
    {
        Standin::AgentRoutes::Thread thread;
        thread.id = id;
        thread.title = id;
        thread.updatedAt = QStringLiteral("2026-01-01T00:00:00Z");
        for (int i = 0; i < count; ++i)
            thread.messages.append(
                QJsonObject{{QStringLiteral("id"), idPrefix + QString::number(i)},
                            {QStringLiteral("role"), i % 2 ? QStringLiteral("assistant") : QStringLiteral("user")},
                            {QStringLiteral("content"), content(i)},
                            {QStringLiteral("createdAt"), QStringLiteral("2026-01-01T00:00:00Z")},
                            {QStringLiteral("threadId"), id}});
        f.service.agent().threads(f.email).append(thread);
    }

    Standin::AgentRoutes::Thread *thread(const QString &id)
    {
        for (auto &t : f.service.agent().threads(f.email))
            if (t.id == id)
                return &t;
        return nullptr;
    }

    bool open(const QString &threadId, const QString &newestId)
    {
        f.evaluate(QStringLiteral("window.torvaneDesktopOpenThread(%1), 'ok'").arg(javaScriptLiteral(threadId)));
        return QTest::qWaitFor([&] { return articles().contains(newestId); }, 20000);
    }

    // The ids of the built messages, in the page's order.
    QStringList articles()
    {
        return f
            .evaluate(QStringLiteral("Array.prototype.map.call(document.querySelectorAll('#messageList article'),"
                                     " function (a) { return a.dataset.messageId; }).join(',')"))
            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    }

    int stateRequests() { return int(f.service.requests(QStringLiteral("/api/agent/state")).size()); }

    // Refreshes the page's state and answers the elements the refresh changed, by the id of
    // the message each belongs to ("-" for none).
    QStringList refreshTouches()
    {
        const int before = stateRequests();
        f.evaluate(QStringLiteral(
            "(function(){ window.touched = [];"
            " window.toucher = new MutationObserver(function (records) { records.forEach(function (r) {"
            "   var node = r.target.nodeType === 1 ? r.target : r.target.parentNode;"
            "   var article = node && node.closest ? node.closest('article') : null;"
            "   window.touched.push(article ? article.dataset.messageId : '-'); }); });"
            " window.toucher.observe(document.getElementById('threadScroll'), {childList: true, subtree: true,"
            "   characterData: true, attributes: true});"
            " window.torvaneDesktopRefreshConversationHistory(); return 'ok'; })()"));
        if (!QTest::qWaitFor([&] { return stateRequests() > before; }, 10000))
            return {QStringLiteral("<no refresh>")};
        QTest::qWait(500);
        QStringList touched = f.evaluate(QStringLiteral("window.toucher.disconnect(), window.touched.join(',')"))
                                  .split(QLatin1Char(','), Qt::SkipEmptyParts);
        touched.removeDuplicates();
        return touched;
    }

    // The page's contents of a message, hashed as contentHash() does.
    static QString hashed(const QString &text)
    {
        quint32 h = 0;
        for (const QChar c : text)
            h = h * 31 + c.unicode();
        return QString::number(h);
    }
    QString contentHash(int index)
    {
        return f.evaluate(
            QStringLiteral("(function(){ var t = window.torvaneChatPageDebug.state().messages[%1].content, h = 0;"
                           " for (var i = 0; i < t.length; i += 1) { h = (Math.imul(h, 31) + t.charCodeAt(i)) >>> 0; }"
                           " return String(h); })()")
                .arg(index));
    }

    QString replyReading()
    {
        return f.evaluate(QStringLiteral("JSON.stringify(window.torvaneChatPageDebug.replyReading())"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(f.start(this));
        QVERIFY(f.showChat());
        window.resize(1000, 700);
        QQuickItem *view = f.model->mainWebViewItem(nullptr);
        QVERIFY(view);
        view->setParentItem(window.contentItem());
        view->setSize(QSizeF(1000, 700));
        view->setVisible(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE_WITH_TIMEOUT(f.evaluate(QStringLiteral("document.visibilityState")), QStringLiteral("visible"),
                                  10000);
    }

    void cleanupTestCase()
    {
        if (QQuickItem *view = f.model->mainWebViewItem(nullptr))
            view->setParentItem(nullptr);
        f.stop();
    }

    void aRefreshRepaintsOnlyWhatChanged()
    {
        seedThread(QStringLiteral("quiet"), 30,
                   [](int i) { return QStringLiteral("Message **%1** of the thread.").arg(i); });
        QVERIFY(open(QStringLiteral("quiet"), QStringLiteral("m29")));
        QTRY_COMPARE_WITH_TIMEOUT(articles().size(), 30, 10000);

        QCOMPARE(refreshTouches(), QStringList());

        QJsonObject changed = thread(QStringLiteral("quiet"))->messages.at(17).toObject();
        changed.insert(QStringLiteral("content"), QStringLiteral("Message 17, **edited**."));
        thread(QStringLiteral("quiet"))->messages.replace(17, changed);
        QCOMPARE(refreshTouches(), QStringList{QStringLiteral("m17")});
        QCOMPARE(f.evaluate(QStringLiteral("document.querySelector('[data-message-id=\"m17\"] .bubble').innerText")),
                 QStringLiteral("Message 17, edited."));
        QCOMPARE(articles().size(), 30);
    }

    void aLongThreadShowsItsNewestFirstAndOlderOnesAsTheyComeIntoView()
    {
        const int total = 3000;
        seedThread(QStringLiteral("long"), total,
                   [](int i) { return QStringLiteral("Line %1 of a long thread.").arg(i); });
        QVERIFY(open(QStringLiteral("long"), QStringLiteral("m%1").arg(total - 1)));
        const QStringList first = articles();
        QVERIFY2(first.size() >= 8 && first.size() < total, qPrintable(QString::number(first.size())));
        QCOMPARE(first.last(), QStringLiteral("m%1").arg(total - 1));
        // At the bottom, the newest message is in view.
        QCOMPARE(
            f.evaluate(QStringLiteral("(function(){ var s = document.getElementById('threadScroll');"
                                      " return String(s.scrollHeight - s.scrollTop - s.clientHeight <= 120); })()")),
            QStringLiteral("true"));

        // Scrolled to the top of what is built, older messages build above and the message
        // that was at the top stays where it was on screen.
        const QString place = QStringLiteral(
            "(function(){ var a = document.querySelector('[data-message-id=\"' + window.keptId + '\"]');"
            " return String(Math.round(a.getBoundingClientRect().top)); })()");
        // In one task, so that no slice comes between.
        const QStringList before
            = f.evaluate(QStringLiteral("(function(){ document.getElementById('threadScroll').scrollTop = 0;"
                                        " var top = document.querySelector('#messageList article'); window.keptId = "
                                        "top.dataset.messageId;"
                                        " return document.querySelectorAll('#messageList article').length + ',' + "
                                        "Math.round(top.getBoundingClientRect().top); })()"))
                  .split(QLatin1Char(','));
        QCOMPARE(before.size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(articles().size() > before.at(0).toInt(), 10000);
        // Within a pixel: the thread's heights are fractional, its scroll position is not.
        QVERIFY2(std::abs(f.evaluate(place).toInt() - before.at(1).toInt()) <= 1,
                 qPrintable(f.evaluate(place) + " / " + before.at(1)));

        // Going on up builds the whole thread, in order.
        QVERIFY(QTest::qWaitFor(
            [&] {
                f.evaluate(QStringLiteral("document.getElementById('threadScroll').scrollTop = 0, 'ok'"));
                return articles().size() == total;
            },
            60000));
        QStringList expected;
        for (int i = 0; i < total; ++i)
            expected << QStringLiteral("m%1").arg(i);
        QCOMPARE(articles(), expected);
        QCOMPARE(f.evaluate(QStringLiteral("String(!!document.querySelector('#messageList .older-messages'))")),
                 QStringLiteral("false"));
    }

    void manyUnseenAnswersShareOneReveal()
    {
        f.evaluate(QStringLiteral("window.torvaneDesktopNewThread(), 'ok'"));
        QTRY_VERIFY_WITH_TIMEOUT(f.evaluate(QStringLiteral("window.torvaneChatPageDebug.state().activeThreadId"))
                                     .startsWith(QStringLiteral("thread-")),
                                 10000);
        const QString threadId = f.evaluate(QStringLiteral("window.torvaneChatPageDebug.state().activeThreadId"));
        // How many answers reveal at once, at most (a revealing answer is busy, not pending).
        f.evaluate(
            QStringLiteral("(function(){ window.mostRevealing = 0; var list = document.getElementById('messageList');"
                           " window.revealWatch = new MutationObserver(function () {"
                           "   var n = list.querySelectorAll('article[aria-busy=\"true\"]:not(.pending)').length;"
                           "   window.mostRevealing = Math.max(window.mostRevealing, n); });"
                           " window.revealWatch.observe(list, {subtree: true, attributes: true, childList: true}); "
                           "return 'ok'; })()"));
        f.send(QStringLiteral("Hello there"));
        QTRY_VERIFY_WITH_TIMEOUT(f.isBusy(), 10000);
        // Answers the page has not seen arrive with the run's final state.
        Standin::AgentRoutes::Thread *target = thread(threadId);
        QVERIFY(target);
        for (int i = 0; i < 30; ++i)
            target->messages.append(QJsonObject{
                {QStringLiteral("id"), QStringLiteral("unseen-%1").arg(i)},
                {QStringLiteral("role"), QStringLiteral("assistant")},
                {QStringLiteral("content"), QStringLiteral("Unseen answer %1 with a few words to reveal.").arg(i)},
                {QStringLiteral("createdAt"), QStringLiteral("2026-01-01T00:00:00Z")},
                {QStringLiteral("threadId"), threadId}});
        QTRY_VERIFY_WITH_TIMEOUT(
            f.text(QStringLiteral("messageList")).contains(QStringLiteral("Here is the stand-in answer to Hello there"))
                && !f.isBusy(),
            20000);
        QCOMPARE(f.evaluate(QStringLiteral("window.revealWatch.disconnect(), String(window.mostRevealing)")),
                 QStringLiteral("1"));
        QVERIFY(f.text(QStringLiteral("messageList"))
                    .contains(QStringLiteral("Unseen answer 29 with a few words to reveal.")));
    }

    void aVeryLongMessageShowsTheRestOnRequest()
    {
        QString answer;
        for (int i = 0; answer.size() < 100000; ++i)
            answer += QStringLiteral("Paragraph line %1 of a very long answer, written out to fill the page.\n").arg(i);
        seedThread(QStringLiteral("huge"), 2, [&](int i) { return i ? answer : QStringLiteral("Write a lot."); });
        QVERIFY(open(QStringLiteral("huge"), QStringLiteral("m1")));
        auto shown = [&] {
            return f
                .evaluate(QStringLiteral(
                    "String(document.querySelector('[data-message-id=\"m1\"] .bubble').textContent.length)"))
                .toInt();
        };
        auto more = [&] {
            return f.evaluate(
                QStringLiteral("(function(){ var b = document.querySelector('[data-message-id=\"m1\"] .show-more');"
                               " if (!b) { return 'none'; } b.click(); return b.textContent; })()"));
        };
        // It joins in slices, one a frame, and settles as the first part.
        auto settled = [&] {
            return f.evaluate(
                       QStringLiteral("document.querySelector('[data-message-id=\"m1\"]').getAttribute('aria-busy')"))
                == QLatin1String("false");
        };
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        const int firstPart = shown();
        QVERIFY2(firstPart > 15000 && firstPart <= 20000, qPrintable(QString::number(firstPart)));
        QCOMPARE(more(), QStringLiteral("Show more"));
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        QVERIFY(shown() > firstPart);
        // Each press shows as much again, up to the end.
        int presses = 1;
        while (more() == QLatin1String("Show more"))
            ++presses;
        QCOMPARE(presses, 5);
        // Paragraph lines join with spaces in place of their line breaks.
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        QCOMPARE(shown(), int(answer.size()) - 1);
        // Built in slices, it is the document the whole text builds at once.
        QCOMPARE(
            f.evaluate(QStringLiteral(
                "(function(){ var whole = document.createElement('div');"
                " TorvaneMarkdown.renderMarkdownInto(whole, window.torvaneChatPageDebug.state().messages[1].content);"
                " return String(whole.innerHTML === document.querySelector('[data-message-id=\"m1\"] "
                ".bubble').innerHTML); })()")),
            QStringLiteral("true"));
    }
    // Replies of megabytes are read apart from the page and arrive whole and in order.
    void aHugeReplyArrivesWholeAndInOrder_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("longEvery"); // every so many messages is a long answer; 0: none
        QTest::addColumn<int>("longSize");
        QTest::newRow("20,000 messages") << 20000 << 0 << 0;
        QTest::newRow("a 5 MB answer") << 3 << 2 << 5 * 1024 * 1024;
        QTest::newRow("answers of 300 kB") << 12 << 1 << 300 * 1024;
    }

    void aHugeReplyArrivesWholeAndInOrder()
    {
        QFETCH(int, count);
        QFETCH(int, longEvery);
        QFETCH(int, longSize);
        const QString threadId = QStringLiteral("whole-%1")
                                     .arg(QTest::currentDataTag())
                                     .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("-"));
        // Characters of two and four bytes in UTF-8 across the slices.
        auto content = [&](int i) {
            QString text = QStringLiteral("Message %1 \u00e9t\u00e9 \u2014 \U0001F600 of the thread.").arg(i);
            if (longEvery && i % longEvery == 1) {
                while (text.size() < longSize)
                    text += QStringLiteral("A long line %1 of an answer, caf\u00e9 \u2014 with **Markdown**.\n")
                                .arg(text.size());
            }
            return text;
        };
        seedThread(threadId, count, content);
        const QString newest = QStringLiteral("m%1").arg(count - 1);
        QVERIFY(open(threadId, newest));
        QTRY_COMPARE_WITH_TIMEOUT(replyReading(), QStringLiteral("{\"reader\":\"worker\",\"jobs\":0}"), 20000);

        // The whole thread is in the page's state, in order and intact, its list of threads too.
        QCOMPARE(f.evaluate(QStringLiteral(
                     "(function(){ var m = window.torvaneChatPageDebug.state().messages;"
                     " return m.length + ':' + m.every(function (x, i) { return x.id === 'm' + i; }); })()")),
                 QStringLiteral("%1:true").arg(count));
        for (int i : {0, count / 2, count - 2, count - 1})
            QCOMPARE(contentHash(i), hashed(content(i)));
        QCOMPARE(
            f.evaluate(
                QStringLiteral(
                    "String(window.torvaneChatPageDebug.state().threads.some(function (t) { return t.id === %1; }))")
                    .arg(javaScriptLiteral(threadId))),
            QStringLiteral("true"));

        // On screen: the newest messages, and older ones above them as the thread scrolls up.
        auto inOrderToNewest = [&](const QStringList &ids) {
            for (int i = 0; i < ids.size(); ++i)
                if (ids.at(i) != QStringLiteral("m%1").arg(count - ids.size() + i))
                    return false;
            return !ids.isEmpty();
        };
        const QStringList first = articles();
        QVERIFY2(inOrderToNewest(first), qPrintable(first.join(QLatin1Char(','))));
        // The thread goes to its bottom once the new messages are laid out, in the next frame.
        QTRY_COMPARE_WITH_TIMEOUT(
            f.evaluate(QStringLiteral("(function(){ var s = document.getElementById('threadScroll');"
                                      " return String(s.scrollHeight - s.scrollTop - s.clientHeight <= 120); })()")),
            QStringLiteral("true"), 10000);
        if (first.size() < count) {
            f.evaluate(QStringLiteral("document.getElementById('threadScroll').scrollTop = 0, 'ok'"));
            QTRY_VERIFY_WITH_TIMEOUT(articles().size() > first.size(), 10000);
            QVERIFY2(inOrderToNewest(articles()), qPrintable(articles().join(QLatin1Char(','))));
        }
    }

    // A reply the page no longer waits for, because another thread opened or the account went
    // while the worker read it, never shows.
    void aStaleHugeReplyIsDropped_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("shown"); // a message the page shows afterwards; empty: none
        QTest::newRow("another thread opened")
            << QStringLiteral("window.torvaneDesktopOpenThread('stale-newer')") << QStringLiteral("n1");
        QTest::newRow("signed out") << QStringLiteral("window.torvaneDesktopResetForSignedOutSession()") << QString();
        QTest::newRow("account changing")
            << QStringLiteral("window.torvaneDesktopResetForAccountTransition()") << QString();
    }

    void aStaleHugeReplyIsDropped()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, shown);
        static int round = 0;
        const QString staleId = QStringLiteral("stale-%1").arg(++round);
        seedThread(
            staleId, 20000, [](int i) { return QStringLiteral("Stale message %1 of a long thread.").arg(i); },
            QStringLiteral("stale-m"));
        if (!thread(QStringLiteral("stale-newer")))
            seedThread(
                QStringLiteral("stale-newer"), 2, [](int i) { return QStringLiteral("Newer %1").arg(i); },
                QStringLiteral("n"));
        // Once the stale reply's body is in, the change comes on the next task: by then the
        // worker has it.
        f.evaluate(
            QStringLiteral(
                "(function(){ window.staleShown = false; window.staleRead = false; window.staleAskedAgain = false;"
                // The page's periodic refresh may ask for the thread again afterwards (the stand-in's
                // session lives on): what that brings is no stale reply.
                " var fetchOriginal = window.staleFetchOriginal = window.fetch;"
                " window.fetch = function (path) { if (window.staleRead && String(path).indexOf('threadId=%1') !== -1) "
                "{"
                "   window.staleAskedAgain = true; } return fetchOriginal.apply(this, arguments); };"
                " window.staleWatch = new MutationObserver(function () {"
                "   if (!window.staleAskedAgain && document.querySelector('[data-message-id^=\"stale-m\"]')) { "
                "window.staleShown = true; } });"
                " window.staleWatch.observe(document.getElementById('messageList'), {childList: true, subtree: true});"
                " var original = Response.prototype.arrayBuffer;"
                " Response.prototype.arrayBuffer = function () { var url = this.url; return "
                "original.call(this).then(function (buffer) {"
                "   if (url.indexOf('threadId=%1') !== -1) { Response.prototype.arrayBuffer = original;"
                "     setTimeout(function () { window.staleRead = true; %2; }, 0); }"
                "   return buffer; }); };"
                " window.torvaneDesktopOpenThread('%1'); return 'ok'; })()")
                .arg(staleId, meanwhile));
        QTRY_VERIFY_WITH_TIMEOUT(f.evaluate(QStringLiteral("String(window.staleRead)")) == QLatin1String("true"),
                                 20000);
        QTRY_COMPARE_WITH_TIMEOUT(replyReading(), QStringLiteral("{\"reader\":\"worker\",\"jobs\":0}"), 20000);
        if (!shown.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(articles().contains(shown), 10000);
        // Whatever else was on its way has landed.
        QTest::qWait(300);
        QCOMPARE(f.evaluate(QStringLiteral("window.staleWatch.disconnect(), String(window.staleShown)")),
                 QStringLiteral("false"));
        const bool askedAgain
            = f.evaluate(QStringLiteral("window.fetch = window.staleFetchOriginal, String(window.staleAskedAgain)"))
            == QLatin1String("true");
        if (askedAgain)
            qInfo("the page asked for the thread again afterwards");
        else
            QCOMPARE(f.evaluate(QStringLiteral("String(window.torvaneChatPageDebug.state().messages.some(function (m) {"
                                               " return String(m.id).indexOf('stale-m') === 0; }))")),
                     QStringLiteral("false"));
    }

    // A reply that is no JSON fails as it always has, small or huge, and what the page showed stays.
    void aMalformedReplyKeepsWhatIsShown_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("small") << QByteArrayLiteral("{\"ok\":true,\"state\":");
        QByteArray huge = QByteArrayLiteral("{\"ok\":true,\"state\":{\"messages\":[");
        for (int i = 0; huge.size() < 3 * 1024 * 1024; ++i)
            huge += QStringLiteral("{\"id\":\"x%1\",\"role\":\"user\",\"content\":\"Cut short %1\"},").arg(i).toUtf8();
        QTest::newRow("huge, cut short") << huge;
    }

    void aMalformedReplyKeepsWhatIsShown()
    {
        QFETCH(QByteArray, body);
        if (!thread(QStringLiteral("kept")))
            seedThread(
                QStringLiteral("kept"), 3, [](int i) { return QStringLiteral("Kept %1").arg(i); }, QStringLiteral("k"));
        QVERIFY(open(QStringLiteral("kept"), QStringLiteral("k2")));
        f.evaluate(QStringLiteral("window.torvaneChatPageDebug.state().runtime = {mode: 'Live backend'};"
                                  " document.getElementById('statusText').textContent = '', 'ok'"));
        const QStringList before = articles();
        // Every state reply is malformed until the page says so: a request already on its way
        // (the periodic refresh, a load the open started) could otherwise take a one-time reply,
        // and its answer be dropped as stale.
        f.service.script("GET", QStringLiteral("/api/agent/state"), Standin::ScriptedReply::json(200, body));
        f.evaluate(QStringLiteral("window.torvaneDesktopRefreshConversationHistory(), 'ok'"));
        QTRY_COMPARE_WITH_TIMEOUT(f.text(QStringLiteral("statusText")),
                                  QStringLiteral("Could not load live state: HTTP 200"), 20000);
        f.service.clearScripts();
        QCOMPARE(f.evaluate(QStringLiteral("window.torvaneChatPageDebug.state().runtime.mode")),
                 QStringLiteral("Backend unavailable"));
        QCOMPARE(articles(), before);
        QCOMPARE(before, (QStringList{QStringLiteral("k0"), QStringLiteral("k1"), QStringLiteral("k2")}));
    }

    // The page's start reads no layout: the first layout (every element, its fonts) is then
    // the first frame's work, or a task of its own while the page is hidden, not part of the
    // task that parses the page and runs its scripts. The editor still gets its height, and the
    // sample that lays out the faces of messages while the page is idle is gone again.
    void thePageStartsWithoutReadingTheLayout_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("shown") << true;
        QTest::newRow("hidden") << false;
    }

    void thePageStartsWithoutReadingTheLayout()
    {
        QFETCH(bool, shown);
        QQuickItem *view = f.model->mainWebViewItem(nullptr);
        static bool counting = false;
        if (!counting) {
            QWebEngineScript reads;
            reads.setName(QStringLiteral("layout-reads"));
            reads.setSourceCode(QStringLiteral(
                "(function () { window.startLayoutReads = [];"
                " function count(target, name) { var d = Object.getOwnPropertyDescriptor(target, name);"
                "   if (!d) { return; }"
                "   if (d.get) { Object.defineProperty(target, name, {configurable: true, enumerable: d.enumerable,"
                "     get: function () { if (!window.torvaneChatPageDebug) { window.startLayoutReads.push(name); } "
                "return d.get.call(this); },"
                "     set: d.set}); return; }"
                "   var f = d.value; target[name] = function () {"
                "     if (!window.torvaneChatPageDebug) { window.startLayoutReads.push(name); } return f.apply(this, "
                "arguments); }; }"
                " ['scrollHeight', 'scrollWidth', 'scrollTop', 'scrollLeft', 'clientHeight', 'clientWidth', "
                "'getBoundingClientRect',"
                "  'getClientRects'].forEach(function (n) { count(Element.prototype, n); });"
                " ['offsetHeight', 'offsetWidth', 'offsetTop', 'offsetLeft', 'innerText'].forEach(function (n) { "
                "count(HTMLElement.prototype, n); });"
                " count(window, 'getComputedStyle'); })();"));
            reads.setWorldId(QWebEngineScript::MainWorld);
            reads.setInjectionPoint(QWebEngineScript::DocumentCreation);
            reads.setRunsOnSubFrames(false);
            QVERIFY(PageBridge::insertUserScript(view, reads));
            counting = true;
        }
        view->setVisible(shown);
        QVERIFY(f.showChat());
        QCOMPARE(f.evaluate(QStringLiteral("document.visibilityState")),
                 shown ? QStringLiteral("visible") : QStringLiteral("hidden"));
        QCOMPARE(f.evaluate(QStringLiteral("window.startLayoutReads.join(',')")), QString());
        QTRY_COMPARE_WITH_TIMEOUT(f.evaluate(QStringLiteral("document.getElementById('promptInput').style.height")),
                                  QStringLiteral("38px"), 10000);
        // Past the idle time after the first frame, when the sample was laid out.
        QTest::qWait(500);
        QCOMPARE(f.evaluate(QStringLiteral("String(document.querySelectorAll('.font-sample').length)")),
                 QStringLiteral("0"));
        view->setVisible(true);
        QTRY_COMPARE_WITH_TIMEOUT(f.evaluate(QStringLiteral("document.visibilityState")), QStringLiteral("visible"),
                                  10000);
    }

    // The editor's height follows its width: a view made narrow (or a page laid out before its
    // view had a size, as one loaded ahead) wraps the placeholder and grows the editor, which
    // shrinks back once the view is wide again, with nothing typed.
    void theEditorFitsItsWidth()
    {
        QQuickItem *view = f.model->mainWebViewItem(nullptr);
        QVERIFY(f.showChat());
        const QString height = QStringLiteral("document.getElementById('promptInput').style.height");
        QTRY_COMPARE_WITH_TIMEOUT(f.evaluate(height), QStringLiteral("38px"), 10000);
        const qreal width = view->width();
        view->setWidth(140);
        QTRY_VERIFY_WITH_TIMEOUT(f.evaluate(QStringLiteral("String(parseInt(%1))").arg(height)).toInt() > 38, 10000);
        view->setWidth(width);
        QTRY_COMPARE_WITH_TIMEOUT(f.evaluate(height), QStringLiteral("38px"), 10000);
    }

    // Last, since it leaves the page without workers: huge replies are then read on the page,
    // whole and in order as before.
    void withoutAWorkerHugeRepliesAreReadOnThePage()
    {
        QWebEngineScript noWorkers;
        noWorkers.setName(QStringLiteral("no-workers"));
        noWorkers.setSourceCode(
            QStringLiteral("window.Worker = function () { throw new Error('Workers are unavailable.'); };"));
        noWorkers.setWorldId(QWebEngineScript::MainWorld);
        noWorkers.setInjectionPoint(QWebEngineScript::DocumentCreation);
        noWorkers.setRunsOnSubFrames(false);
        QVERIFY(PageBridge::insertUserScript(f.model->mainWebViewItem(nullptr), noWorkers));
        QVERIFY(f.showChat());
        QTRY_COMPARE_WITH_TIMEOUT(f.evaluate(QStringLiteral("document.visibilityState")), QStringLiteral("visible"),
                                  10000);

        const int count = 20000;
        seedThread(QStringLiteral("no-worker"), count,
                   [](int i) { return QStringLiteral("Message %1 read on the page.").arg(i); });
        QVERIFY(open(QStringLiteral("no-worker"), QStringLiteral("m%1").arg(count - 1)));
        QCOMPARE(replyReading(), QStringLiteral("{\"reader\":\"here\",\"jobs\":0}"));
        QCOMPARE(f.evaluate(QStringLiteral(
                     "(function(){ var m = window.torvaneChatPageDebug.state().messages;"
                     " return m.length + ':' + m.every(function (x, i) { return x.id === 'm' + i; }); })()")),
                 QStringLiteral("%1:true").arg(count));
    }
};

KOV_TEST_MAIN(TestChatLongThreads)
#include "tst_chatlongthreads.moc"
