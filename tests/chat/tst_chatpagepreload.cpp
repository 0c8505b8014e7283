/*
 * Checks the rule that decides whether a chat page loaded ahead may be shown, one table row per
 * case. The first three rows may take it; each row after them spoils one condition, so a failing
 * row names the condition that broke.
 */
#include "chat/chatpagepreload.h"
#include "support/testmain.h"

// Lets the optional be stored in a QVariant, which is how test columns hold their values.
Q_DECLARE_METATYPE(std::optional<ChatPagePreload>)

// When the agent route may show the chat page loaded ahead instead of loading it again.
class TestChatPagePreload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mayTake_data()
    {
        QTest::addColumn<std::optional<ChatPagePreload>>("kept");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QUrl>("base");
        QTest::addColumn<QUrl>("view");
        QTest::addColumn<bool>("taken");

        const QUrl base(QStringLiteral("http://127.0.0.1:4100"));
        const ChatPagePreload ada{QStringLiteral("user-ada"), base};
        const QString a = QStringLiteral("user-ada");
        QTest::newRow("same account and base, view where loaded") << std::optional(ada) << a << base << base << true;
        // QUrl treats an empty path and "/" as different, so a plain comparison of base and view
        // would wrongly turn this page down.
        QTest::newRow("the engine's address of a base without a path")
            << std::optional(ada) << a << base << QUrl(QStringLiteral("http://127.0.0.1:4100/")) << true;
        // An empty view address means that nothing is known against the page, so it does not count
        // as a mismatch.
        QTest::newRow("view not committed yet") << std::optional(ada) << a << base << QUrl() << true;
        QTest::newRow("nothing kept") << std::optional<ChatPagePreload>() << a << base << base << false;
        QTest::newRow("signed out") << std::optional(ada) << QString() << base << base << false;
        QTest::newRow("another account") << std::optional(ada) << QStringLiteral("user-bob") << base << base << false;
        // Both accounts are empty and therefore equal, yet the page is refused: equality counts
        // only for a real account.
        QTest::newRow("kept for no account")
            << std::optional(ChatPagePreload{QString(), base}) << QString() << base << base << false;
        QTest::newRow("another API base")
            << std::optional(ada) << a << QUrl(QStringLiteral("http://127.0.0.1:4200")) << base << false;
        // Host and port are the same here, so only comparing the scheme can tell the two bases
        // apart.
        QTest::newRow("another scheme") << std::optional(ada) << a << QUrl(QStringLiteral("https://127.0.0.1:4100"))
                                        << base << false;
        QTest::newRow("invalid base") << std::optional(ada) << a << QUrl() << base << false;
        // The site is right but the path is not, so comparing only the origin would let this view
        // through.
        QTest::newRow("view moved elsewhere")
            << std::optional(ada) << a << base << QUrl(QStringLiteral("http://127.0.0.1:4100/voice")) << false;
        QTest::newRow("view on another site")
            << std::optional(ada) << a << base << QUrl(QStringLiteral("https://example.com/")) << false;
    }
    void mayTake()
    {
        QFETCH(std::optional<ChatPagePreload>, kept);
        QFETCH(QString, account);
        QFETCH(QUrl, base);
        QFETCH(QUrl, view);
        QFETCH(bool, taken);
        QCOMPARE(ChatPagePreloadRules::mayTake(kept, account, base, view), taken);
    }
};

KOV_TEST_MAIN(TestChatPagePreload)
#include "tst_chatpagepreload.moc"
