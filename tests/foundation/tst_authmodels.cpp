/*
 * Checks how account replies are turned from JSON into values, how the two sign-in intents are
 * parsed from text, and which sentence each kind of authentication error gives. Most tests are
 * tables: a _data function supplies rows and the function of the same name runs once for each.
 * Decoding is held to one pattern throughout: a missing key takes its default or stays unset where
 * the type allows that, while a value of the wrong type fails the decode. No service or event loop
 * is involved, and the tests share no state, so their order does not matter.
 */
#include "support/testmain.h"

#include "foundation/authmodels.h"

namespace {

// Sets all five fields, so an expected value does not lean on the defaults that are being tested.
// The four flags are positional and easy to swap: Google, password, verification required,
// verification mail.
DesktopAuthProviders providers(bool google, bool password, bool verification, bool verificationMail, qint64 minimum)
{
    DesktopAuthProviders p;
    p.googleConfigured = google;
    p.emailPasswordEnabled = password;
    p.emailVerificationRequired = verification;
    p.verificationEmailConfigured = verificationMail;
    // The length is signed, as the decoder is expected to keep a negative number.
    p.passwordMinimumLength = minimum;
    return p;
}

} // namespace

class TestAuthModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void intent_data()
    {
        QTest::addColumn<QString>("raw");
        // The enum travels as int, with -1 standing for a failed parse, because the column needs a
        // value in that case too.
        QTest::addColumn<int>("intent"); // -1: none
        QTest::newRow("sign-in") << "sign-in" << int(DesktopAuthIntent::SignIn);
        QTest::newRow("sign-up") << "sign-up" << int(DesktopAuthIntent::SignUp);
        // Matching is exact. Neither other capitals nor the name of the enum case is accepted in
        // place of "sign-in".
        QTest::newRow("capitals") << "Sign-In" << -1;
        QTest::newRow("case name") << "signIn" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void intent()
    {
        QFETCH(QString, raw);
        QFETCH(int, intent);
        const auto parsed = DesktopAuthIntent::fromRaw(raw);
        // For "Sign-In" the row holds -1, so has_value() must be false and the block below is
        // skipped; for "sign-up" the value must also convert back to the same text.
        QCOMPARE(parsed.has_value(), intent >= 0);
        if (parsed) {
            QCOMPARE(int(parsed->value()), intent);
            QCOMPARE(parsed->raw(), raw);
        }
    }

    void providersDecode_data()
    {
        QTest::addColumn<QJsonValue>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<DesktopAuthProviders>("expected");
        // What an empty object must give: verification is required and the minimum length is 15,
        // with the other flags off. A service that sends nothing thus gets the stricter settings.
        const DesktopAuthProviders defaults = providers(false, false, true, false, 15);
        QTest::newRow("empty object") << TestSupport::json("{}") << true << defaults;
        QTest::newRow("only Google") << TestSupport::jsonData(QStringLiteral("foundation/")
                                                              + QStringLiteral("auth-providers-google-only.json"))
                                     << true << providers(true, false, true, false, 15);
        // Null counts as missing and gives 15. The next two rows show that 0 and -3 are real
        // values and are not replaced by the default.
        QTest::newRow("null minimum length")
            << TestSupport::json(R"({"passwordMinimumLength":null})") << true << defaults;
        QTest::newRow("zero minimum kept")
            << TestSupport::json(R"({"passwordMinimumLength":0})") << true << providers(false, false, true, false, 0);
        QTest::newRow("negative minimum kept")
            << TestSupport::json(R"({"passwordMinimumLength":-3})") << true << providers(false, false, true, false, -3);
        // Each value here differs from its default, for example 8 against 15 and verification off
        // against on, so a key that was not read would show up.
        QTest::newRow("every key") << TestSupport::json(
            R"({"googleConfigured":true,"emailPasswordEnabled":true,)"
            R"("emailVerificationRequired":false,)"
            R"("verificationEmailConfigured":true,"passwordMinimumLength":8})")
                                   << true << providers(true, true, false, true, 8);
        // The text "15" equals the default in content and still fails: numbers are not converted
        // from strings. In the failing rows the expected value merely fills the column and is not
        // compared.
        QTest::newRow("minimum length as text")
            << TestSupport::json(R"({"passwordMinimumLength":"15"})") << false << defaults;
        // A fraction is rejected rather than rounded to 12 or 13.
        QTest::newRow("fractional minimum length")
            << TestSupport::json(R"({"passwordMinimumLength":12.5})") << false << defaults;
        QTest::newRow("flag as number") << TestSupport::json(R"({"googleConfigured":1})") << false << defaults;
        QTest::newRow("not an object") << TestSupport::json("true") << false << defaults;
    }
    void providersDecode()
    {
        QFETCH(QJsonValue, json);
        QFETCH(bool, ok);
        QFETCH(DesktopAuthProviders, expected);
        const auto decoded = DesktopAuthProviders::fromJson(json);
        QCOMPARE(decoded.ok(), ok);
        // A failed decode has no value to compare, so value() is read on success alone.
        if (ok)
            QCOMPARE(decoded.value(), expected);
    }

    // These rows decide between success and failure only; the decoded fields are checked in
    // envelopeContents().
    void envelopeDecode_data()
    {
        QTest::addColumn<QJsonValue>("json");
        QTest::addColumn<bool>("ok");
        QTest::newRow("empty object") << TestSupport::json("{}") << true;
        QTest::newRow("signed in") << TestSupport::jsonData(QStringLiteral("foundation/")
                                                            + QStringLiteral("auth-signed-in.json"))
                                   << true;
        QTest::newRow("verification notice")
            << TestSupport::jsonData(QStringLiteral("foundation/") + QStringLiteral("auth-verify-notice.json")) << true;
        // A reply that reports an error is still a well-formed envelope, so it has to decode.
        QTest::newRow("service error") << TestSupport::jsonData(QStringLiteral("foundation/")
                                                                + QStringLiteral("auth-error.json"))
                                       << true;
        // A key that is required inside the user makes the whole envelope fail, not just the user.
        QTest::newRow("user without name")
            << TestSupport::jsonData(QStringLiteral("foundation/") + QStringLiteral("auth-user-without-name.json"))
            << false;
        QTest::newRow("user not an object") << TestSupport::json(R"({"ok":true,"user":"ada"})") << false;
        QTest::newRow("ok as text") << TestSupport::json(R"({"ok":"true"})") << false;
        QTest::newRow("error as object") << TestSupport::json(R"({"error":{"code":401}})") << false;
        QTest::newRow("email decoded, so typed") << TestSupport::json(R"({"email":false})") << false;
        // The same holds for nested providers: a flag sent as text may not be quietly replaced by
        // its default.
        QTest::newRow("bad providers fail the reply")
            << TestSupport::json(R"({"ok":true,"authProviders":{"googleConfigured":"yes"}})") << false;
        QTest::newRow("guest as text") << TestSupport::json(
            R"({"user":{"id":"1","email":"","name":"","authProvider":"",)"
            R"("guest":"no"}})") << false;
    }
    void envelopeDecode()
    {
        QFETCH(QJsonValue, json);
        QFETCH(bool, ok);
        const auto decoded = DesktopAuthMutationEnvelope::fromJson(json);
        QCOMPARE(decoded.ok(), ok);
        // Requires some explanation of the failure but leaves its wording open.
        if (!ok)
            QVERIFY(!decoded.error().isEmpty());
    }

    void envelopeContents()
    {
        const auto empty = DesktopAuthMutationEnvelope::fromJson(TestSupport::json("{}"));
        QVERIFY(empty.ok());
        // Two things are called ok here: empty.ok() says that decoding worked, empty->ok is the
        // flag inside the reply. An empty object decodes, yet its flags are false.
        QVERIFY(!empty->ok && !empty->authenticated);
        QVERIFY(!empty->user && !empty->error && !empty->message && !empty->email && !empty->authProviders);

        const auto signedIn = DesktopAuthMutationEnvelope::fromJson(
            TestSupport::jsonData(QStringLiteral("foundation/") + QStringLiteral("auth-signed-in.json")));
        QVERIFY(signedIn.ok());
        QVERIFY(signedIn->ok && signedIn->authenticated);
        DesktopAuthUser ada;
        ada.id = QStringLiteral("usr_123");
        ada.email = QStringLiteral("ada@example.com");
        ada.name = QStringLiteral("Ada Lovelace");
        ada.authProvider = QStringLiteral("password");
        ada.guest = false;
        // Comparing with a filled optional also fails when the user is unset, so no separate check
        // is needed before it.
        QCOMPARE(signedIn->user, std::optional<DesktopAuthUser>(ada));
        // The nested providers keep their own defaults for the keys not sent.
        QCOMPARE(signedIn->authProviders, std::optional<DesktopAuthProviders>(providers(true, true, true, false, 12)));

        const auto notice = DesktopAuthMutationEnvelope::fromJson(
            TestSupport::jsonData(QStringLiteral("foundation/") + QStringLiteral("auth-verify-notice.json")));
        QVERIFY(notice.ok());
        // The account exists but waits for verification: the reply is ok without being
        // authenticated, and it brings a message and an address instead of a user.
        QVERIFY(notice->ok && !notice->authenticated && !notice->user && !notice->authProviders);
        QCOMPARE(notice->message, std::optional<QString>(QStringLiteral("Check your inbox to verify your email.")));
        QCOMPARE(notice->email, std::optional<QString>(QStringLiteral("new@example.com")));

        const auto failed = DesktopAuthMutationEnvelope::fromJson(
            TestSupport::jsonData(QStringLiteral("foundation/") + QStringLiteral("auth-error.json")));
        QVERIFY(failed.ok());
        QCOMPARE(failed->error, std::optional<QString>(QStringLiteral("Incorrect email or password.")));

        // A user without "guest" leaves it unstated rather than false.
        const auto user = DesktopAuthUser::fromJson(
            TestSupport::json(R"({"id":"1","email":"a@b.c","name":"","authProvider":"google","guest":null})"));
        // The empty name passes here, whereas a missing name fails in envelopeDecode(): the key is
        // required, its content is not.
        QVERIFY(user.ok());
        QVERIFY(!user->guest);
    }

    void errorDescriptions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("description");
        // Spaces and the line break at the ends must survive, so the text may not be trimmed.
        QTest::newRow("message verbatim") << int(DesktopAuthenticationError::Message) << "  Account locked.\n"
                                          << "  Account locked.\n";
        // An empty message stays empty and is not replaced by a general sentence.
        QTest::newRow("empty message") << int(DesktopAuthenticationError::Message) << ""
                                       << "";
        QTest::newRow("configuration") << int(DesktopAuthenticationError::InvalidConfiguration) << ""
                                       << "Kov AI account access is not configured correctly.";
        QTest::newRow("response") << int(DesktopAuthenticationError::InvalidResponse) << ""
                                  << "Kov AI returned an invalid account response. Please try again.";
        QTest::newRow("Google cancelled") << int(DesktopAuthenticationError::GoogleCancelled) << ""
                                          << "Google sign-in was cancelled.";
        QTest::newRow("Google unavailable") << int(DesktopAuthenticationError::GoogleUnavailable) << ""
                                            << "Google sign-in is temporarily unavailable.";
    }
    void errorDescriptions()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        // The message kind needs its text and is therefore built through message(). The other
        // kinds carry a fixed sentence and are built from the kind alone, so their text column
        // goes unused.
        const auto error = kind == DesktopAuthenticationError::Message
            ? DesktopAuthenticationError::message(text)
            : DesktopAuthenticationError(DesktopAuthenticationError::Kind(kind));
        // QTEST fetches the "description" column itself, which is why there is no QFETCH for it.
        QTEST(error.description(), "description");
    }
};

// Runs with a QCoreApplication, since nothing here needs a display.
QTEST_GUILESS_MAIN(TestAuthModels)
#include "tst_authmodels.moc"
