/*
 * Checks the rules behind desktop account sign-in as plain function calls: input goes in, and an
 * address, a body, an outcome or a message comes back to be compared. Many tests are tables: a
 * slot whose name ends in _data adds typed columns and named rows, and Qt Test then runs the slot
 * of the same name once per row. Service replies are built in memory from a status and a body, so
 * a case is fully described by its row. The slots share no mutable fixture, so their order does
 * not matter. User-visible texts are mostly compared word for word, so rewording a message means
 * changing its rows too.
 */
#include "account/authrules.h"
#include "account/fixedrandom.h"
#include "account/securerandom.h"
#include "host/workspaceorigin.h"

#include <QTest>
#include <QUrlQuery>

#include <optional>

namespace {

// Wraps an answer as the response side of the result type, whatever its status. A 401 or 500 built
// here is therefore still a response with a body to read; a failed connection is the other side,
// used in transportFailureIsShortened. Note that the initialiser takes the body first and the
// status second.
DesktopAPIResult reply(int status, const QByteArray &body)
{
    return DesktopAPIResponse{body, status};
}

// Stands for a service that has announced nothing. signUpBody relies on the default password
// minimum being no more than 20, the length of the password it submits.
DesktopAuthProviders defaultProviders()
{
    return DesktopAuthProviders();
}

} // namespace

// Test columns travel inside QVariant, so these two types must be known to the meta-type system
// before addColumn and QFETCH name them. The macro specialises a Qt template and has to stay at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(DesktopAuthIntent)
Q_DECLARE_METATYPE(std::optional<QUrl>)

class TestAuthRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- PKCE

    void verifierAndChallengeMatchRfc7636()
    {
        // The source hands back the standard's sample octets, which makes the verifier
        // predictable. The challenge is the SHA-256 of the verifier's text, not of the 32 raw
        // octets, so it is computed from the string obtained just before.
        FixedRandom source(rfc7636Octets());
        const std::optional<QString> verifier = AuthRules::randomBase64URL(32, source);
        QVERIFY(verifier);
        QCOMPARE(*verifier, rfcVerifier);
        QCOMPARE(AuthRules::pkceChallenge(*verifier), rfcChallenge);
    }

    void failingSourceGivesNoVerifier()
    {
        // A source holding nullopt stands for a generator that cannot deliver; the result must be
        // empty rather than a verifier made from missing bytes.
        FixedRandom failing(std::nullopt);
        QVERIFY(!AuthRules::randomBase64URL(32, failing));
        // A short delivery is a failure too, never a shorter verifier.
        FixedRandom shortSource(QByteArray(16, 'x'));
        QVERIFY(!AuthRules::randomBase64URL(32, shortSource));
    }

    void systemVerifiersAreUrlSafeAndFresh()
    {
        // Two separate draws from the real generator. With 256 random bits each, an equal pair
        // would in practice mean that the source repeats itself.
        const std::optional<QString> first = AuthRules::randomBase64URL(32, SystemSecureRandom::instance());
        const std::optional<QString> second = AuthRules::randomBase64URL(32, SystemSecureRandom::instance());
        QVERIFY(first && second);
        // 32 bytes are 256 bits, and at 6 bits per character that takes 43 characters when the
        // padding is left off.
        QCOMPARE(first->size(), 43);
        QVERIFY(*first != *second);
        // The characters of standard base64 that have a meaning in a query, '+', '/' and '=',
        // would fail here.
        for (QChar c : *first)
            QVERIFY2(c.isLetterOrNumber() || c == u'-' || c == u'_', qPrintable(*first));
        // A SHA-256 digest is 32 bytes as well, so the challenge has the same 43 characters as the
        // verifier.
        QCOMPARE(AuthRules::pkceChallenge(*first).size(), 43);
    }

    // ---- Addresses

    void googleStartAddress_data()
    {
        QTest::addColumn<QUrl>("base");
        QTest::addColumn<DesktopAuthIntent>("intent");
        QTest::addColumn<QString>("challenge");
        QTest::addColumn<QString>("expected"); // empty: none

        // The part common to both accepted rows. The whole address is compared as text, so the
        // order of these items is fixed as well as their values.
        const QString query = QStringLiteral("source=macos_app&returnTo=/agent.html&native=macos&code_challenge=")
            + rfcChallenge + QStringLiteral("&code_challenge_method=S256");
        // Only the scheme and host of the base survive: its path is replaced, and source=mac_app
        // and #top must not leak into the result.
        QTest::newRow("sign-in, the base's query and fragment dropped")
            << QUrl(QStringLiteral("https://app.kov.ai/agent.html?source=mac_app#top"))
            << DesktopAuthIntent(DesktopAuthIntent::SignIn) << rfcChallenge
            << QStringLiteral("https://app.kov.ai/api/auth/google/start?intent=sign-in&") + query;
        // The port belongs to the origin and has to be kept, or a local service on 8787 would not
        // be reached.
        QTest::newRow("sign-up on a loopback base with a port")
            << QUrl(QStringLiteral("http://127.0.0.1:8787/some/page")) << DesktopAuthIntent(DesktopAuthIntent::SignUp)
            << rfcChallenge << QStringLiteral("http://127.0.0.1:8787/api/auth/google/start?intent=sign-up&") + query;
        // A valid challenge has exactly 43 characters; this one has 42 and the next row 44, which
        // pins the limit from both sides.
        QTest::newRow("challenge one short")
            << QUrl(QStringLiteral("https://app.kov.ai/")) << DesktopAuthIntent(DesktopAuthIntent::SignIn)
            << rfcChallenge.left(42) << QString();
        QTest::newRow("challenge one long")
            << QUrl(QStringLiteral("https://app.kov.ai/")) << DesktopAuthIntent(DesktopAuthIntent::SignIn)
            << rfcChallenge + u'A' << QString();
        // 42 good characters plus '+' make 43, so the length is right and only the alphabet can
        // refuse it. The padding row does the same with '='.
        QTest::newRow("standard base64 character")
            << QUrl(QStringLiteral("https://app.kov.ai/")) << DesktopAuthIntent(DesktopAuthIntent::SignIn)
            << rfcChallenge.left(42) + u'+' << QString();
        QTest::newRow("padding") << QUrl(QStringLiteral("https://app.kov.ai/"))
                                 << DesktopAuthIntent(DesktopAuthIntent::SignIn) << rfcChallenge.left(42) + u'='
                                 << QString();
        // A relative address has no scheme or host from which an absolute one could be built, so a
        // valid challenge does not help.
        QTest::newRow("relative base") << QUrl(QStringLiteral("agent.html"))
                                       << DesktopAuthIntent(DesktopAuthIntent::SignIn) << rfcChallenge << QString();
        QTest::newRow("empty base") << QUrl() << DesktopAuthIntent(DesktopAuthIntent::SignIn) << rfcChallenge
                                    << QString();
    }

    void googleStartAddress()
    {
        QFETCH(QUrl, base);
        QFETCH(DesktopAuthIntent, intent);
        QFETCH(QString, challenge);
        QFETCH(QString, expected);
        const std::optional<QUrl> url = AuthRules::googleAuthorizationURL(base, intent, challenge);
        // An empty expectation means that no address may be given. The early return is needed
        // because the checks below dereference the optional.
        if (expected.isEmpty()) {
            QVERIFY2(!url, qPrintable(url ? url->toString() : QString()));
            return;
        }
        QVERIFY(url);
        // Compared in encoded form, as it would be sent, so that a change in escaping shows up
        // too.
        QCOMPARE(url->toString(QUrl::FullyEncoded), expected);
    }

    void websiteSignUpAddress()
    {
        // The base contributes its host, while its page and x=1 are replaced by the sign-up page
        // and that page's own query.
        const std::optional<QUrl> url = AuthRules::workspaceAuthURL(
            QStringLiteral("sign-up"), QUrl(QStringLiteral("https://app.kov.ai/agent.html?x=1")));
        QVERIFY(url);
        QCOMPARE(url->host(), QStringLiteral("app.kov.ai"));
        QCOMPARE(url->path(), QStringLiteral("/auth.html"));
        // The items are read back as the service reads them, in order.
        const QString query = url->query(QUrl::FullyEncoded);
        QVERIFY2(query.startsWith(QStringLiteral("mode=sign-up&returnTo=")), qPrintable(query));
        // The return address carries a '?' and a '=' of its own, so it is read back through the
        // query parser and decoded, which holds whichever legal escaping was used.
        QCOMPARE(QUrlQuery(*url).queryItemValue(QStringLiteral("returnTo"), QUrl::FullyDecoded),
                 QStringLiteral("/agent.html?source=mac_app"));
        // Without a base there is no workspace to address, and the result is empty instead of a
        // relative link.
        QVERIFY(!AuthRules::workspaceAuthURL(QStringLiteral("sign-up"), QUrl()));
        // This address takes no base: it points at the public site's host, not the workspace host,
        // and has no return address.
        QCOMPARE(AuthRules::websiteSignUpURL().toString(), QStringLiteral("https://kov.ai/auth.html?mode=sign-up"));
    }

    // ---- Messages

    void authenticationMessage_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("expected");
        const QString invalid = QStringLiteral("Kov AI returned an invalid account response. Please try again.");
        // 240 characters is the longest message that passes unchanged.
        const QString fill = QString(240, u'x');
        // Nothing to show, whether empty or only white space, turns into the general
        // invalid-response sentence, so the user does not get a blank message.
        QTest::newRow("empty") << QString() << invalid;
        QTest::newRow("blank") << QStringLiteral(" \n ") << invalid;
        QTest::newRow("trimmed") << QStringLiteral("  The network connection was lost.\n")
                                 << QStringLiteral("The network connection was lost.");
        QTest::newRow("240 whole") << fill << fill;
        // One character over the limit cuts the text to 237 characters plus a single ellipsis, 238
        // in all, and not to 240.
        QTest::newRow("241 shortened") << fill + u'y' << QString(237, u'x') + QChar(0x2026);
        // The letter and its combining accent are two UTF-16 units but one character. Repeated 240
        // times they make 480 units, which must still pass whole; counting with size() would cut
        // them.
        const QString accented = QStringLiteral("e\u0301");
        QTest::newRow("characters, not code units") << accented.repeated(240) << accented.repeated(240);
    }

    void authenticationMessage()
    {
        QFETCH(QString, description);
        QFETCH(QString, expected);
        QCOMPARE(AuthRules::authenticationMessage(description), expected);
    }

    // ---- Form checks

    void formChecks_data()
    {
        // The columns follow the argument order of checkPasswordForm, except that the minimum is
        // placed in the providers by the test.
        QTest::addColumn<DesktopAuthIntent>("intent");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<qint64>("minimum");
        QTest::addColumn<QString>("error"); // empty: passes

        const DesktopAuthIntent in(DesktopAuthIntent::SignIn);
        const DesktopAuthIntent up(DesktopAuthIntent::SignUp);
        // Exactly fifteen characters, the minimum used in most rows; cutting one off gives the
        // longest password that is still too short.
        const QString pw15 = QStringLiteral("fifteen-chars!!");
        const QString pw14 = pw15.left(14);
        const QString invalidEmail = QStringLiteral("Enter a valid email address.");

        QTest::newRow("sign-in passes") << in << QString() << QStringLiteral("a@b.co") << QStringLiteral("x")
                                        << QString() << qint64(15) << QString();
        QTest::newRow("no at sign") << in << QString() << QStringLiteral("ab.co") << QStringLiteral("x") << QString()
                                    << qint64(15) << invalidEmail;
        QTest::newRow("no dot anywhere") << in << QString() << QStringLiteral("a@localhost") << QStringLiteral("x")
                                         << QString() << qint64(15) << invalidEmail;
        // The check asks for an at sign and for a dot somewhere in the address; the dot need not
        // be in the host part.
        QTest::newRow("dot before the at sign passes") << in << QString() << QStringLiteral("first.last@host")
                                                       << QStringLiteral("x") << QString() << qint64(15) << QString();
        // Both the address and the password are bad here, and the message shows which one is
        // reported first.
        QTest::newRow("e-mail checked before the password")
            << in << QString() << QStringLiteral("nobody") << QString() << QString() << qint64(15) << invalidEmail;
        QTest::newRow("sign-in without password") << in << QString() << QStringLiteral("a@b.co") << QString()
                                                  << QString() << qint64(15) << QStringLiteral("Enter your password.");
        // One character against a minimum of 15, with a confirmation that differs: both rules
        // apply only when an account is created. Enforcing them here would lock out holders of
        // older, shorter passwords.
        QTest::newRow("sign-in ignores the minimum and the confirmation")
            << in << QString() << QStringLiteral("a@b.co") << QStringLiteral("1") << QStringLiteral("2") << qint64(15)
            << QString();
        QTest::newRow("sign-up passes") << up << QStringLiteral("Ada") << QStringLiteral("a@b.co") << pw15 << pw15
                                        << qint64(15) << QString();
        // The password is too short and the confirmation is missing as well, so this also fixes
        // that the name comes first. A space and a line break count as no name.
        QTest::newRow("blank name") << up << QStringLiteral(" \n") << QStringLiteral("a@b.co") << pw14 << QString()
                                    << qint64(15) << QStringLiteral("Enter your full name.");
        // 14 characters and a different confirmation: the length is reported before the mismatch.
        QTest::newRow("short password before the confirmation")
            << up << QStringLiteral("Ada") << QStringLiteral("a@b.co") << pw14 << QStringLiteral("other") << qint64(15)
            << QStringLiteral("Use at least 15 characters for your password.");
        // Seven characters against a minimum of 8. The number in the message comes from the
        // providers, not from a constant.
        QTest::newRow("the service's minimum")
            << up << QStringLiteral("Ada") << QStringLiteral("a@b.co") << QStringLiteral("1234567")
            << QStringLiteral("1234567") << qint64(8) << QStringLiteral("Use at least 8 characters for your password.");
        // The confirmation differs only by a trailing space, so the two fields must be compared
        // untrimmed.
        QTest::newRow("mismatch") << up << QStringLiteral("Ada") << QStringLiteral("a@b.co") << pw15 << pw15 + u' '
                                  << qint64(15) << QStringLiteral("The passwords do not match.");
        // Fifteen flags are thirty code points and sixty UTF-16 units, but fifteen characters.
        const QString flags = QStringLiteral("\U0001F1EF\U0001F1F5").repeated(15);
        QTest::newRow("length in characters")
            << up << QStringLiteral("Ada") << QStringLiteral("a@b.co") << flags << flags << qint64(15) << QString();
        // 14 characters made of 28 code units. Counting units would let this pass a minimum of 15,
        // so the refusal shows that characters are counted.
        const QString accented = QStringLiteral("e\u0301").repeated(14);
        QTest::newRow("combining marks count once")
            << up << QStringLiteral("Ada") << QStringLiteral("a@b.co") << accented << accented << qint64(15)
            << QStringLiteral("Use at least 15 characters for your password.");
        // Three spaces meet a minimum of 3; a password is neither trimmed nor treated as blank,
        // unlike the name.
        QTest::newRow("white space counts in a password")
            << up << QStringLiteral("Ada") << QStringLiteral("a@b.co") << QStringLiteral("   ") << QStringLiteral("   ")
            << qint64(3) << QString();
        // With a minimum of 0 an empty password passes on sign-up: there the length rule alone
        // decides, while sign-in asks for a password in any case.
        QTest::newRow("zero minimum") << up << QStringLiteral("Ada") << QStringLiteral("a@b.co") << QString()
                                      << QString() << qint64(0) << QString();
    }

    void formChecks()
    {
        QFETCH(DesktopAuthIntent, intent);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(qint64, minimum);
        QFETCH(QString, error);
        // A fresh object for every row, so one row's minimum cannot carry over to the next.
        DesktopAuthProviders providers = defaultProviders();
        providers.passwordMinimumLength = minimum;
        const AuthRules::PasswordCheck check
            = AuthRules::checkPasswordForm(intent, name, email, password, confirmation, providers);
        // A form that passes has no error, which is compared as the empty string used in the
        // table.
        QCOMPARE(check.error.value_or(QString()), error);
    }

    // ---- Bodies

    void signInBody()
    {
        // The address is trimmed and put in lower case, while the password keeps its outer spaces
        // and its case. The name is given on purpose, to show that it stays out of the sign-in
        // body.
        const AuthRules::PasswordCheck check = AuthRules::checkPasswordForm(
            DesktopAuthIntent::SignIn, QStringLiteral("ignored"), QStringLiteral("  Ada.Lovelace@Example.COM \n"),
            QStringLiteral("  pass \"word\"\u00e9 "), QString(), defaultProviders());
        QVERIFY(!check.error);
        QCOMPARE(AuthRules::passwordRequestBody(check.submission),
                 QByteArray("{\"email\":\"ada.lovelace@example.com\",\"password\":\"  pass \\\"word\\\"\xc3\xa9 \","
                            "\"returnTo\":\"/agent.html\",\"source\":\"macos_app\"}"));
        QCOMPARE(AuthRules::passwordRequestPath(DesktopAuthIntent::SignIn),
                 QStringLiteral("/api/auth/password/sign-in"));
    }

    void signUpBody()
    {
        // Spaces at both ends would be lost if the password were trimmed along with the name and
        // the address.
        const QString password = QStringLiteral(" leading space kept ");
        const AuthRules::PasswordCheck check
            = AuthRules::checkPasswordForm(DesktopAuthIntent::SignUp, QStringLiteral("\tAda Lovelace  "),
                                           QStringLiteral("ADA@EXAMPLE.COM"), password, password, defaultProviders());
        QVERIFY(!check.error);
        // The name loses its outer white space but keeps its capitals, and the confirmation is not
        // sent. The order of the keys counts: QJsonObject sorts its keys and would put email
        // before name, so serialising one directly would not match.
        QCOMPARE(AuthRules::passwordRequestBody(check.submission),
                 QByteArray(R"({"name":"Ada Lovelace","email":"ada@example.com","password":" leading space kept ",)"
                            R"("plan":"free","returnTo":"/agent.html","source":"macos_app"})"));
        QCOMPARE(AuthRules::passwordRequestPath(DesktopAuthIntent::SignUp),
                 QStringLiteral("/api/auth/password/sign-up"));
    }

    void exchangeBody()
    {
        // The exchange sends the verifier itself, not the challenge. The service saw the challenge
        // at the start and can hash the verifier to tie both steps to the same client.
        QCOMPARE(AuthRules::exchangeRequestBody(QStringLiteral("one-time"), rfcVerifier),
                 QByteArray(R"({"code":"one-time","verifier":")") + rfcVerifier.toUtf8() + "\"}");
    }

    // ---- Replies

    void passwordReply_data()
    {
        // The outcome kind is carried as an int, which needs no meta-type declaration. A text
        // ending in an opening bracket is only the start of the expected message.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("carriesProviders");

        // A complete user record, shared by the rows so that they differ only in status and flags.
        const QByteArray user = R"("user":{"id":"u1","email":"a@b.co","name":"Ada","authProvider":"email"})";
        QTest::newRow("2xx ok signed in") << 200 << QByteArray("{\"ok\":true,\"authenticated\":true," + user + "}")
                                          << int(AuthRules::AuthReplyOutcome::Accepted) << QString() << false;
        // Being authenticated with a user is not enough on this route: ok must be present and
        // true. With no error text to show, the general sentence is used.
        QTest::newRow("2xx without ok is refused")
            << 201 << QByteArray("{\"authenticated\":true," + user + "}") << int(AuthRules::AuthReplyOutcome::Failed)
            << QStringLiteral("Kov AI could not complete that account request.") << false;
        QTest::newRow("2xx ok false with error")
            << 200 << QByteArray(R"({"ok":false,"error":"Account locked."})")
            << int(AuthRules::AuthReplyOutcome::Failed) << QStringLiteral("Account locked.") << false;
        // Accepted by the service but not signed in, which is what a new account awaiting e-mail
        // verification looks like. The service's own message wins over the built-in one.
        QTest::newRow("verification notice from the service")
            << 200 << QByteArray(R"({"ok":true,"authenticated":false,"message":"Verify first."})")
            << int(AuthRules::AuthReplyOutcome::VerificationNotice) << QStringLiteral("Verify first.") << false;
        QTest::newRow("verification notice by default")
            << 200 << QByteArray(R"({"ok":true,"authenticated":false})")
            << int(AuthRules::AuthReplyOutcome::VerificationNotice)
            << QStringLiteral("Check your email and open the verification link, then return here to log in.") << false;
        // Signing in needs the flag and a user record; with the flag alone there is no account to
        // show, so the reply is handled as a notice.
        QTest::newRow("authenticated without user is a notice")
            << 200 << QByteArray(R"({"ok":true,"authenticated":true})")
            << int(AuthRules::AuthReplyOutcome::VerificationNotice)
            << QStringLiteral("Check your email and open the verification link, then return here to log in.") << false;
        // A refusal can still carry provider settings, and they must reach the caller together
        // with the error.
        QTest::newRow("401 with error verbatim")
            << 401
            << QByteArray(
                   R"({"ok":false,"error":"Invalid email or password.","authProviders":{"googleConfigured":true}})")
            << int(AuthRules::AuthReplyOutcome::Failed) << QStringLiteral("Invalid email or password.") << true;
        // The status outranks the body: outside 2xx, even a complete signed-in reply is refused.
        QTest::newRow("401 ok true is still refused")
            << 401 << QByteArray("{\"ok\":true,\"authenticated\":true," + user + "}")
            << int(AuthRules::AuthReplyOutcome::Failed)
            << QStringLiteral("Kov AI could not complete that account request.") << false;
        // A gateway's HTML page is not JSON. The user gets a readable sentence with the parser's
        // reason in brackets, not the page itself.
        QTest::newRow("500 with HTML") << 500 << QByteArray("<html><body>Bad gateway</body></html>")
                                       << int(AuthRules::AuthReplyOutcome::Failed)
                                       << QStringLiteral(
                                              "Kov AI could not read the account service's reply (illegal value).")
                                       << false;
        // A record lacking one field is not accepted in part; the reply counts as unreadable
        // although its ok and authenticated flags are fine.
        QTest::newRow("user without name fails the whole reply")
            << 200
            << QByteArray(
                   R"({"ok":true,"authenticated":true,"user":{"id":"u1","email":"a@b.co","authProvider":"email"}})")
            << int(AuthRules::AuthReplyOutcome::Failed)
            << QStringLiteral("Kov AI could not read the account service's reply (") << false;
        // An error that is present but blank is not the same as no error: it goes through the
        // message rule and becomes the invalid-response text, not the general refusal used above.
        QTest::newRow("empty error becomes the invalid-response text")
            << 400 << QByteArray(R"({"ok":false,"error":"  "})") << int(AuthRules::AuthReplyOutcome::Failed)
            << QStringLiteral("Kov AI returned an invalid account response. Please try again.") << false;
    }

    void passwordReply()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(bool, carriesProviders);
        const AuthRules::AuthReplyOutcome outcome = AuthRules::interpretPasswordReply(reply(status, body));
        QCOMPARE(int(outcome.kind), kind);
        // The decoder words its own reason; only the sentence around it is ours.
        if (text.endsWith(u'('))
            QVERIFY2(outcome.text.startsWith(text) && outcome.text.endsWith(QStringLiteral(").")),
                     qPrintable(outcome.text));
        else if (kind != int(AuthRules::AuthReplyOutcome::Accepted))
            QCOMPARE(outcome.text, text);
        else
            QCOMPARE(outcome.user->id, QStringLiteral("u1"));
        // Checked for every kind of outcome, so settings that appear without having been sent are
        // caught as well.
        QCOMPARE(outcome.providers.has_value(), carriesProviders);
        if (carriesProviders)
            QVERIFY(outcome.providers->googleConfigured);
    }

    void transportFailureIsShortened()
    {
        // A transport error brings the system's own wording, which can be of any length. It passes
        // through the same shortening as the service's errors: 300 characters become 237 and an
        // ellipsis.
        const QString long300 = QString(300, u'n');
        const auto outcome = AuthRules::interpretPasswordReply(
            DesktopAPIRequestError::transport(QNetworkReply::ConnectionRefusedError, long300));
        QCOMPARE(outcome.kind, AuthRules::AuthReplyOutcome::Failed);
        QCOMPARE(outcome.text, QString(237, u'n') + QChar(0x2026));
    }

    void exchangeReply_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("text");
        const QByteArray user = R"("user":{"id":"g1","email":"a@b.co","name":"Ada","authProvider":"google"})";
        // Unlike the password route, the exchange goes by authenticated and a user and does not
        // look at ok.
        QTest::newRow("ok false still signs in")
            << 200 << QByteArray("{\"ok\":false,\"authenticated\":true," + user + "}") << true << QString();
        // The reverse case: ok is true and a user is present, yet without authenticated nobody is
        // signed in.
        QTest::newRow("not authenticated") << 200 << QByteArray("{\"ok\":true,\"authenticated\":false," + user + "}")
                                           << false << QStringLiteral("Google sign-in could not be completed.");
        QTest::newRow("refused with error")
            << 400 << QByteArray(R"({"error":"Code expired."})") << false << QStringLiteral("Code expired.");
        // The 2xx requirement holds on this route too, whatever the body claims.
        QTest::newRow("403 authenticated is refused")
            << 403 << QByteArray("{\"authenticated\":true," + user + "}") << false
            << QStringLiteral("Google sign-in could not be completed.");
    }

    void exchangeReply()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, accepted);
        QFETCH(QString, text);
        const auto outcome = AuthRules::interpretExchangeReply(reply(status, body));
        QCOMPARE(outcome.kind == AuthRules::AuthReplyOutcome::Accepted, accepted);
        if (!accepted)
            QCOMPARE(outcome.text, text);
    }

    // ---- Google callback

    void callback_data()
    {
        // The callback is optional because the browser step can end without delivering any
        // address.
        QTest::addColumn<std::optional<QUrl>>("callback");
        QTest::addColumn<QString>("code"); // empty: failed
        QTest::addColumn<QString>("error");

        const QString invalid = QStringLiteral("Kov AI returned an invalid account response. Please try again.");
        const QString tryAgain = QStringLiteral("Google sign-in could not be completed. Please try again.");
        auto url = [](const char *text) { return std::optional<QUrl>(QUrl(QString::fromLatin1(text))); };

        // The escaped %2B must come back as a plus sign, since the code is later sent in JSON,
        // where percent escapes have no meaning. The state item does not affect the result.
        QTest::newRow("code") << url("com.torvane.desktop.auth://callback?code=abc%2B1&state=x")
                              << QStringLiteral("abc+1") << QString();
        QTest::newRow("first code wins") << url("com.torvane.desktop.auth://callback?code=one&code=two")
                                         << QStringLiteral("one") << QString();
        QTest::newRow("missing callback") << std::optional<QUrl>() << QString() << invalid;
        QTest::newRow("wrong scheme") << url("com.other.app://callback?code=abc") << QString() << invalid;
        // Here "callback" is the host, just as in a genuine callback, so only the scheme tells the
        // two apart.
        QTest::newRow("https lookalike") << url("https://callback?code=abc") << QString() << invalid;
        QTest::newRow("wrong host") << url("com.torvane.desktop.auth://elsewhere?code=abc") << QString() << invalid;
        // Without the two slashes, "callback" is parsed as a path and the host is empty, so the
        // host check refuses it.
        QTest::newRow("no host") << url("com.torvane.desktop.auth:callback?code=abc") << QString() << invalid;
        QTest::newRow("cancelled") << url("com.torvane.desktop.auth://callback?error=google_cancelled") << QString()
                                   << QStringLiteral("Google sign-in was cancelled.");
        // Both an error and a code are present; the error wins and the code is not handed on.
        QTest::newRow("account not found")
            << url("com.torvane.desktop.auth://callback?error=account_not_found&code=abc") << QString()
            << QStringLiteral("No Kov AI account exists for that Google identity. Choose Create account first.");
        QTest::newRow("other error word")
            << url("com.torvane.desktop.auth://callback?error=access_denied") << QString() << tryAgain;
        // With an equals sign the item has a value, even if empty, and that counts as an unknown
        // error word; the code beside it is dropped.
        QTest::newRow("empty error word is a word")
            << url("com.torvane.desktop.auth://callback?error=&code=abc") << QString() << tryAgain;
        // Without an equals sign the item has no value at all and is passed over, so the code is
        // used. The parser must keep "no value" and "empty value" apart.
        QTest::newRow("error without value is ignored")
            << url("com.torvane.desktop.auth://callback?error&code=abc") << QStringLiteral("abc") << QString();
        QTest::newRow("empty code") << url("com.torvane.desktop.auth://callback?code=&state=abc") << QString()
                                    << invalid;
        QTest::newRow("code without value") << url("com.torvane.desktop.auth://callback?code") << QString() << invalid;
        QTest::newRow("no query") << url("com.torvane.desktop.auth://callback") << QString() << invalid;
        // The first code decides even when it is empty; the search does not go on to the usable
        // second one.
        QTest::newRow("first code empty")
            << url("com.torvane.desktop.auth://callback?code=&code=abc") << QString() << invalid;
    }

    void callback()
    {
        QFETCH(std::optional<QUrl>, callback);
        QFETCH(QString, code);
        QFETCH(QString, error);
        const AuthRules::GoogleCallback parsed = AuthRules::parseGoogleCallback(callback);
        // A missing code is compared as the empty string, and the error is checked in the same
        // run, so a row that yields a code also proves that no error was set.
        QCOMPARE(parsed.code.value_or(QString()), code);
        QCOMPARE(parsed.error, error);
    }

    // ---- Sign-out

    void sessionCookieSelection_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("selected");
        QTest::newRow("workspace host") << QStringLiteral("torvane_session") << QStringLiteral("app.kov.ai") << true;
        // Cookie domains may start with a dot, which has to be ignored when they are matched
        // against a host; the next row covers a trailing dot.
        QTest::newRow("domain cookie of a workspace host")
            << QStringLiteral("torvane_session") << QStringLiteral(".www.kov.ai") << true;
        QTest::newRow("trailing dot") << QStringLiteral("torvane_session") << QStringLiteral("app.kov.ai.") << true;
        // Selected only because the test passes this loopback address as a trusted origin. The row
        // after it shows that localhost is not taken as the same host.
        QTest::newRow("loopback service of a local-QA run")
            << QStringLiteral("torvane_session") << QStringLiteral("127.0.0.1") << true;
        QTest::newRow("other loopback host")
            << QStringLiteral("torvane_session") << QStringLiteral("localhost") << false;
        // The name matches but the domain is not among the trusted hosts, so sign-out must leave
        // this cookie in place.
        QTest::newRow("legacy domain left alone")
            << QStringLiteral("torvane_session") << QStringLiteral(".app.torvane.com") << false;
        QTest::newRow("other cookie of the host")
            << QStringLiteral("preferences") << QStringLiteral("app.kov.ai") << false;
        // Cookie names are case-sensitive, so this is a different cookie.
        QTest::newRow("name differs in case")
            << QStringLiteral("Torvane_Session") << QStringLiteral("app.kov.ai") << false;
    }

    void sessionCookieSelection()
    {
        QFETCH(QString, name);
        QFETCH(QString, domain);
        QFETCH(bool, selected);
        // The value plays no part in the selection; name and domain alone decide.
        QNetworkCookie cookie(name.toUtf8(), "opaque");
        cookie.setDomain(domain);
        // The origin has a port and the cookie has none, so the match has to be made on the host.
        const QList<WorkspaceOrigin> trusted
            = WorkspaceOrigins::trustedWorkspaceOrigins(QStringLiteral("http://127.0.0.1:8787"), true);
        QCOMPARE(AuthRules::isWorkspaceSessionCookie(cookie, trusted), selected);
    }
};

// Runs the tests with a QCoreApplication and no display. The moc output is included after it
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestAuthRules)
#include "tst_authrules.moc"
