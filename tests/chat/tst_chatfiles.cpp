/*
 * Drives the chat page's attach, upload and image-saving paths and checks both what the page shows
 * and what the service or the disk received. Each case queues its dialog answers or scripted
 * replies first, then clicks or sends in the page, then waits for the result. One fixture and one
 * temporary directory serve all cases, while init() clears the scripted replies and reloads the
 * page between them.
 */
#include "chatpagefixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Files on the built-in chat page, end to end in the real web engine against the loopback
// stand-in: a document chosen in the attach dialog is read, uploaded and answered about; a
// refused upload says why; an image a run generated is loaded into its card and saved.
class TestChatFiles : public QObject
{
    Q_OBJECT

private:
    ChatPageFixture f;
    QTemporaryDir m_dir;

    // The run ended with an answer holding the text (the page may still be revealing it).
    bool answered(const QString &text)
    {
        // Searches the messages in the page's state, not the rendered text, so expected strings
        // keep their Markdown, such as **notes.txt** or an image line.
        const QString script
            = QStringLiteral("String(window.torvaneChatPageDebug.state().messages.some(function (m) {"
                             " return m.role === 'assistant' && String(m.content).indexOf(%1) >= 0; }))")
                  .arg(javaScriptLiteral(text));
        return QTest::qWaitFor([&] { return f.evaluate(script) == QLatin1String("true") && !f.isBusy(); }, 20000);
    }
    // Answers an empty URL if the file can't be opened or is written short. The file closes on
    // return, before the page gets to read it.
    QUrl writeFile(const QString &name, const QByteArray &content)
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return {};
        return QUrl::fromLocalFile(file.fileName());
    }
    // The attach button has the id newThreadButton.
    void clickAttach() { f.evaluate(QStringLiteral("document.getElementById('newThreadButton').click(), 'clicked'")); }
    QString status() { return f.text(QStringLiteral("statusText")); }
    QString chips() { return f.text(QStringLiteral("attachmentStrip")); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(f.start(this));
    }
    void cleanupTestCase() { f.stop(); }

    void init()
    {
        // A reply scripted by one case must not reach the next.
        f.service.clearScripts();
        QVERIFY(f.showChat());
    }

    void attachedDocumentIsUploadedAndAnsweredAbout()
    {
        const QByteArray text = "Quarterly numbers: revenue up 12%, costs flat.";
        // One dialog answer holding one file, queued before the click that opens the dialog.
        f.files.openAnswers = {QList<QUrl>{writeFile(QStringLiteral("notes.txt"), text)}};
        clickAttach();
        QTRY_VERIFY_WITH_TIMEOUT(chips().contains(QStringLiteral("notes.txt")), 15000);
        QTRY_COMPARE(
            status(),
            QStringLiteral("Attached. Ask a question about your documents. Large files use a bounded text excerpt."));

        // Choosing one file must post it exactly once.
        const auto uploads = f.service.requests(QStringLiteral("/api/files/upload"));
        QCOMPARE(uploads.size(), 1);
        const QJsonObject uploaded = QJsonDocument::fromJson(uploads.first().body).object();
        QCOMPARE(uploaded.value("name").toString(), QStringLiteral("notes.txt"));
        QCOMPARE(uploaded.value("type").toString(), QStringLiteral("text/plain"));
        // The content travels as Base64 inside the JSON body; decoding it must give back the same
        // bytes.
        QCOMPARE(QByteArray::fromBase64(uploaded.value("data").toString().toLatin1()), text);
        QVERIFY(!uploaded.value("requestId").toString().isEmpty());

        f.send(QStringLiteral("What do my notes say?"));
        // The answer quotes the document, so its text got through to the service and not just its
        // name.
        QVERIFY(
            answered(QStringLiteral("Read **notes.txt**: \u201cQuarterly numbers: revenue up 12%, costs flat.\u201d")));
        // The last request is the message just sent; it refers to the upload by id.
        const QJsonObject sent
            = QJsonDocument::fromJson(f.service.requests(QStringLiteral("/api/agent/message")).last().body).object();
        QCOMPARE(sent.value("fileIds").toArray().size(), 1);
        QVERIFY(sent.value("fileIds").toArray().first().toString().startsWith(QStringLiteral("file-")));
        // Answered: the chips are gone.
        QTRY_VERIFY(chips().isEmpty());
    }

    void refusedUploadSaysWhy_data()
    {
        QTest::addColumn<int>("statusCode");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        // A JSON body with an error field has that text shown. The HTML body of the 502 row has
        // none, so the page falls back to its own wording.
        QTest::newRow("the service's reason")
            << 413 << QByteArray(R"({"ok":false,"error":"File too large."})") << QStringLiteral("File too large.");
        QTest::newRow("no reason") << 502 << QByteArray("<html>Bad gateway</html>") << QStringLiteral("Upload failed.");
    }

    void refusedUploadSaysWhy()
    {
        QFETCH(int, statusCode);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        // In place before the click, since choosing the file starts the upload.
        f.service.script("POST", QStringLiteral("/api/files/upload"), Standin::ScriptedReply::json(statusCode, body),
                         1);
        f.files.openAnswers = {QList<QUrl>{writeFile(QStringLiteral("big.txt"), "some text")}};
        clickAttach();
        QTRY_COMPARE_WITH_TIMEOUT(status(), shown, 15000);
        // Needs no wait: once the failure is shown, the refused file must already have left the
        // strip.
        QVERIFY(chips().isEmpty());
        // The attach button works again.
        QTRY_COMPARE(f.evaluate(QStringLiteral("String(document.getElementById('newThreadButton').disabled)")),
                     QStringLiteral("false"));
    }

    void generatedImageLoadsAndSaves()
    {
        f.send(QStringLiteral("Draw an image of a lighthouse"));
        QVERIFY(answered(QStringLiteral("![Generated image](/api/files/read?fileId=")));
        // An image that failed to load also counts as complete, but with a natural width of 0.
        // Comparing with 96x64 therefore proves that the picture was decoded, not merely that
        // loading ended.
        QTRY_COMPARE_WITH_TIMEOUT(
            f.evaluate(
                QStringLiteral("(function(){ var i = document.querySelector('.generated-image-card img');"
                               " return i && i.complete ? String(i.naturalWidth) + 'x' + i.naturalHeight : ''; })()")),
            QStringLiteral("96x64"), 10000);
        QVERIFY(f.service.requests(QStringLiteral("/api/files/read")).size() >= 1);

        const QString target = m_dir.filePath(QStringLiteral("saved.jpg"));
        // The save dialog's answer also has to be queued before the click.
        f.files.saveAnswers = {QUrl::fromLocalFile(target)};
        f.evaluate(QStringLiteral("document.querySelector('.generated-image-card button').click(), 'clicked'"));
        QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Image saved."), 10000);
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // JPEG data starts with these three bytes, so an error page or JSON saved under the name
        // would fail here.
        QVERIFY(saved.read(3) == QByteArray("\xFF\xD8\xFF"));
    }

    // The message is pushed straight into the page's state and rendered, without passing through
    // the service. Only the image request reaches it, and the refusal has to show up in the card.
    void anotherAccountsImageIsNotShown()
    {
        // An image line naming a file this account does not own: the card says so and offers a retry.
        f.evaluate(QStringLiteral("window.torvaneChatPageDebug.state().messages.push({id: 'foreign', role: 'assistant',"
                                  " content: '![Generated image](/api/files/read?fileId=img-999)'}),"
                                  " window.torvaneChatPageDebug.render(), 'ok'"));
        QTRY_VERIFY_WITH_TIMEOUT(f.text(QStringLiteral("messageList")).contains(QStringLiteral("File not found.")),
                                 10000);
        // Checked at once, because the retry offer belongs with the error text just waited for.
        QVERIFY(f.text(QStringLiteral("messageList")).contains(QStringLiteral("Retry loading")));
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc file has to be included after it.
KOV_TEST_MAIN(TestChatFiles)
#include "tst_chatfiles.moc"
