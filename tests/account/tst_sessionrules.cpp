/*
 * Checks the rules that turn a session reply into an account state, and what follows from that
 * state: the error text shown, the interface style kept, the reset script for the page, and
 * whether the account has changed. A second group covers copying a session cookie from the legacy
 * domains to the production host. The rules are called with plain values, the current time among
 * them, so no test needs a network or depends on the clock. As in QTest generally, each _data slot
 * fills the table that the slot of the same name reads row by row.
 */
#include "account/sessionrules.h"
#include "foundation/text.h"
#include "host/apiresponse.h"
#include "productconfig.h"

#include <QTest>
#include <QTimeZone>

namespace {

// The host, the domains and the time are handed to the cookie rule as arguments, so its rows stay
// valid whatever the product configuration or the clock says.
const QString productionHost = QStringLiteral("app.kov.ai");
const QStringList legacyDomains = {QStringLiteral("app.torvane.com"), QStringLiteral("torvane.com")};
const QDateTime now = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

// The defaults describe a session cookie with neither expiry nor path, so a row names only what it
// is about. The order is domain, expiry, name, path, value.
QNetworkCookie cookie(const QString &domain, const QDateTime &expiry = {},
                      const QString &name = QStringLiteral("torvane_session"), const QString &path = {},
                      const QByteArray &value = "opaque")
{
    QNetworkCookie c(name.toUtf8(), value);
    c.setDomain(domain);
    c.setPath(path);
    // Without a valid date the expiry is left unset, which QNetworkCookie treats as a cookie that
    // lasts for the session.
    if (expiry.isValid())
        c.setExpirationDate(expiry);
    return c;
}

// Fills in the id alone, which is enough for the tests that tell accounts apart.
WorkspaceSessionState signedIn(const QString &id)
{
    WorkspaceIdentity identity;
    identity.id = id;
    return WorkspaceSessionState::authenticated(identity);
}

} // namespace

class TestSessionRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shortError_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("expected");

        const QString fill120 = QString(120, QLatin1Char('a'));
        QTest::newRow("empty") << QString() << QStringLiteral("Account status is unavailable.");
        QTest::newRow("only white space")
            << QStringLiteral(" \n\t ") << QStringLiteral("Account status is unavailable.");
        QTest::newRow("trimmed") << QStringLiteral("  Offline.\n") << QStringLiteral("Offline.");
        QTest::newRow("exactly 120") << fill120 << fill120;
        // The limit is 120 characters, but a longer text is cut to 117 and then gets a single
        // ellipsis character, so the result has 118 characters, not 120.
        QTest::newRow("121 becomes 117 and ellipsis")
            << fill120 + QLatin1Char('b') << QString(117, QLatin1Char('a')) + QChar(0x2026);
        // Trimming comes before counting: 123 characters with the white space, 120 without, so
        // nothing is cut.
        QTest::newRow("white space around 120 is not counted")
            << QStringLiteral("  ") + fill120 + QStringLiteral("\n") << fill120;
        // "e" with a combining acute accent is one character to a reader; 120 of them fit.
        const QString accented = QStringLiteral("e\u0301");
        // Each character is two UTF-16 units, so this text is 240 units long. A limit on
        // QString::size() would cut it.
        QTest::newRow("combining marks count once") << accented.repeated(120) << accented.repeated(120);
        // The first 117 characters are 234 units. Cutting at 117 units would end on an e that has
        // lost its accent.
        QTest::newRow("cut never splits a character")
            << accented.repeated(121) << accented.repeated(117) + QChar(0x2026);
        // Two regional indicators form one flag, and each takes a surrogate pair, so a flag is
        // four UTF-16 units. The 117 flags that remain come to 468 units.
        const QString flag = QStringLiteral("\U0001F1EF\U0001F1F5");
        QTest::newRow("flags count once") << flag.repeated(121) << flag.repeated(117) + QChar(0x2026);
    }

    void shortError()
    {
        QFETCH(QString, description);
        QFETCH(QString, expected);
        QCOMPARE(SessionRules::shortSessionError(description), expected);
    }

    void shortErrorOfRequestErrors()
    {
        QCOMPARE(SessionRules::shortSessionError(DesktopAPIRequestError::invalidResponse()),
                 QStringLiteral("Kov AI received an invalid response from the messaging service."));
        // The blank description of the transport error is trimmed to nothing and falls back to the
        // same text as an empty string does.
        QCOMPARE(SessionRules::shortSessionError(
                     DesktopAPIRequestError::transport(QNetworkReply::ConnectionRefusedError, QStringLiteral(" "))),
                 QStringLiteral("Account status is unavailable."));
    }

    void replyOutcome_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("accountID");
        // Compared only for unavailable outcomes. An empty cell in such a row means that any
        // message will do, as long as there is one.
        QTest::addColumn<QString>("message");

        // The enumerators become int constants because the kind column is declared as int, and
        // QTest rejects a cell whose type differs from its column.
        const int in = SessionReplyOutcome::SignedIn;
        const int out = SessionReplyOutcome::SignedOut;
        const int unavailable = SessionReplyOutcome::Unavailable;
        const QString invalid = QStringLiteral("Kov AI received an invalid response from the messaging service.");

        // In a raw string the \n stays as two characters and becomes a line break only when the
        // JSON is decoded. The account id must come out trimmed, as u1.
        QTest::newRow("signed in") << 200 << QByteArray(R"({"authenticated":true,"user":{"id":" u1\n","name":"Ada"}})")
                                   << in << "u1"
                                   << "";
        // Success is the whole 2xx range and not just 200, and keys that are not known, such as
        // extra, do no harm.
        QTest::newRow("any 2xx") << 204 << QByteArray(R"({"authenticated":true,"user":{"id":"u1"},"extra":[1]})") << in
                                 << "u1"
                                 << "";
        // A guest flag that is false or null counts the same as one that is absent.
        QTest::newRow("explicit non-guest")
            << 200 << QByteArray(R"({"authenticated":true,"guest":false,"user":{"id":"u1","guest":null}})") << in
            << "u1"
            << "";
        QTest::newRow("not authenticated")
            << 200 << QByteArray(R"({"authenticated":false,"user":{"id":"u1"}})") << out << ""
            << "";
        // A guest flag on the reply, or on the user as in the next row, means signed out, even
        // with authenticated set to true and a usable id.
        QTest::newRow("guest reply") << 200 << QByteArray(R"({"authenticated":true,"guest":true,"user":{"id":"u1"}})")
                                     << out << ""
                                     << "";
        QTest::newRow("guest user") << 200 << QByteArray(R"({"authenticated":true,"user":{"id":"u1","guest":true}})")
                                    << out << ""
                                    << "";
        QTest::newRow("no user") << 200 << QByteArray(R"({"authenticated":true,"user":null})") << out << ""
                                 << "";
        // An id that is blank after trimming, or missing altogether, gives signed out and not
        // unavailable: the reply could be read, but it names no account.
        QTest::newRow("blank id") << 200 << QByteArray(R"({"authenticated":true,"user":{"id":" \t "}})") << out << ""
                                  << "";
        QTest::newRow("missing id") << 200 << QByteArray(R"({"authenticated":true,"user":{"name":"Ada"}})") << out << ""
                                    << "";
        // The body alone would mean signed in. The status outweighs it, and the message is the
        // general one for an invalid response.
        QTest::newRow("server error") << 500 << QByteArray(R"({"authenticated":true,"user":{"id":"u1"}})")
                                      << unavailable << "" << invalid;
        // Even a 401 leads to unavailable. Signed out is concluded only from a successful reply
        // that could be decoded.
        QTest::newRow("unauthorised") << 401 << QByteArray(R"({"error":"no"})") << unavailable << "" << invalid;
        QTest::newRow("redirect not followed") << 302 << QByteArray() << unavailable << "" << invalid;
        // The one decoding message pinned word for word. It names the record and the key, so a
        // change in the wire format can be recognised from the text.
        QTest::newRow("missing authenticated") << 200 << QByteArray(R"({"user":{"id":"u1"}})") << unavailable << ""
                                               << "session: missing key \"authenticated\"";
        QTest::newRow("wrong type") << 200 << QByteArray(R"({"authenticated":"yes"})") << unavailable << ""
                                    << "";
        QTest::newRow("wrong nested type")
            << 200 << QByteArray(R"({"authenticated":true,"user":{"id":7}})") << unavailable << ""
            << "";
        // Identity and authentication are fine here, yet one preference of the wrong type makes
        // the whole reply unavailable. No partly decoded envelope is handed on.
        QTest::newRow("bad preferences fail the reply")
            << 200
            << QByteArray(R"({"authenticated":true,"user":{"id":"u1","desktopPreferences":{"showInspector":"no"}}})")
            << unavailable << ""
            << "";
        // The profile has an id but lacks its other keys, and that fails the reply in the same way
        // as a bad preference.
        QTest::newRow("bad instructions fail the reply")
            << 200 << QByteArray(R"({"authenticated":true,"user":{"id":"u1"},"agentInstructions":[{"id":"a"}]})")
            << unavailable << ""
            << "";
        QTest::newRow("html error page") << 200 << QByteArray("<html><body>Bad gateway</body></html>") << unavailable
                                         << ""
                                         << "";
        QTest::newRow("array") << 200 << QByteArray("[]") << unavailable << ""
                               << "";
        QTest::newRow("empty body") << 200 << QByteArray() << unavailable << ""
                                    << "";
    }

    void replyOutcome()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(QString, accountID);
        QFETCH(QString, message);

        const SessionReplyOutcome outcome = SessionRules::classifySessionReply(DesktopAPIResponse{body, status});
        QCOMPARE(int(outcome.kind), kind);
        QCOMPARE(outcome.accountID, accountID);
        // A signed-out outcome carries an envelope too, because its reply was decoded. Only an
        // unavailable one has none.
        QCOMPARE(outcome.envelope.has_value(), kind != SessionReplyOutcome::Unavailable);
        if (kind == SessionReplyOutcome::Unavailable) {
            // A decoding failure says why, never nothing.
            QVERIFY(!outcome.message.isEmpty());
            if (!message.isEmpty())
                QCOMPARE(outcome.message, message);
        }
    }

    void replyOutcomeOfTransportFailure()
    {
        // The phrase has 19 characters with its final space, so ten of them make 190, or 189 once
        // trimmed. That is over 120, hence 117 characters and the ellipsis, 118 in all.
        const QString longText = QStringLiteral("Connection refused ").repeated(10);
        const SessionReplyOutcome outcome = SessionRules::classifySessionReply(
            DesktopAPIRequestError::transport(QNetworkReply::ConnectionRefusedError, longText));
        QCOMPARE(outcome.kind, SessionReplyOutcome::Unavailable);
        QCOMPARE(outcome.message, SessionRules::shortSessionError(longText));
        QCOMPARE(Text::graphemeCount(outcome.message), 118);
    }

    void envelopeCarriesItsRecords()
    {
        // The line breaks inside the raw string are ordinary JSON white space between keys, so the
        // body stays valid.
        const QByteArray body = R"({"authenticated":true,"user":{"id":"u1","name":"Ada","email":"a@example.com",
            "authProvider":"google","desktopPreferences":{"interfaceStyle":"glass","showInspector":false}},
            "authProviders":{"googleConfigured":true},
            "agentInstructions":[{"id":"ops","name":"Ops","voice":"calm","role":"r","instructions":["a"]}],
            "conversationHistory":{"enabled":true,"accountScoped":true,"resumable":false,"provider":"kov"}})";
        const SessionReplyOutcome outcome = SessionRules::classifySessionReply(DesktopAPIResponse{body, 200});
        QCOMPARE(outcome.kind, SessionReplyOutcome::SignedIn);
        // Reached only if the kind was signed in, as QCOMPARE leaves the function on failure. The
        // envelope is therefore present when it is dereferenced.
        const WorkspaceSessionEnvelope &e = *outcome.envelope;
        QCOMPARE(e.user->authProvider.value(), QStringLiteral("google"));
        QCOMPARE(e.user->desktopPreferences->interfaceStyle, QStringLiteral("glass"));
        QVERIFY(!e.user->desktopPreferences->showInspector);
        QVERIFY(e.authProviders->googleConfigured);
        // The body does not mention this key, so 15 is the value used when the service leaves it
        // out.
        QCOMPARE(e.authProviders->passwordMinimumLength, 15);
        QCOMPARE(e.agentInstructions->size(), 1);
        QVERIFY(e.conversationHistory->enabled);
    }

    void styleMerge_data()
    {
        // The columns follow the argument order of the rule: the style from the server, the one in
        // use here, the account a local-only theme was recorded for, then the account before and
        // after the check. An empty id stands for no account.
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("unifiedUser");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("expected");

        QTest::newRow("new account takes the server style") << "tea-house-sand"
                                                            << "porcelain-air"
                                                            << ""
                                                            << ""
                                                            << "u1"
                                                            << "tea-house-sand";
        // The account is the same before and after, so a repeated check does not undo a style
        // changed locally in the meantime.
        QTest::newRow("re-check of the same account keeps the local style") << "tea-house-sand"
                                                                            << "porcelain-air"
                                                                            << ""
                                                                            << "u1"
                                                                            << "u1"
                                                                            << "porcelain-air";
        // The local style belonged to u1, so it does not carry over to u2.
        QTest::newRow("switch of account takes the server style") << "tea-house-sand"
                                                                  << "porcelain-air"
                                                                  << ""
                                                                  << "u1"
                                                                  << "u2"
                                                                  << "tea-house-sand";
        // The recorded account is the one signing in, so its local-only theme outlives the
        // synchronised style that the server knows.
        QTest::newRow("local-only theme chosen for this account stays") << "studio"
                                                                        << "glass"
                                                                        << "u1"
                                                                        << ""
                                                                        << "u1"
                                                                        << "glass";
        // The record says that u1 chose a local-only theme, but the style in use is a synchronised
        // one. The result is then unified-workspace, neither of the two styles given.
        QTest::newRow("theme account without a local-only style gets unified") << "studio"
                                                                               << "porcelain-air"
                                                                               << "u1"
                                                                               << ""
                                                                               << "u1"
                                                                               << "unified-workspace";
        // Previous and next account are equal, which by itself would keep the local style. The
        // match with the recorded account is decided first, and an unknown style does not qualify
        // as local-only.
        QTest::newRow("unknown local style counts as studio, not local-only") << "studio"
                                                                              << "no-such-theme"
                                                                              << "u1"
                                                                              << "u1"
                                                                              << "u1"
                                                                              << "unified-workspace";
        QTest::newRow("theme chosen for another account is ignored") << "tea-house-sand"
                                                                     << "glass"
                                                                     << "u2"
                                                                     << ""
                                                                     << "u1"
                                                                     << "tea-house-sand";
        // An empty recorded id matches no account, so a theme picked while signed out gives way to
        // the server's style at sign-in.
        QTest::newRow("theme chosen while signed out is ignored") << "tea-house-sand"
                                                                  << "glass"
                                                                  << ""
                                                                  << ""
                                                                  << "u1"
                                                                  << "tea-house-sand";
    }

    void styleMerge()
    {
        QFETCH(QString, server);
        QFETCH(QString, local);
        QFETCH(QString, unifiedUser);
        QFETCH(QString, previous);
        QFETCH(QString, next);
        QFETCH(QString, expected);
        QCOMPARE(SessionRules::mergedInterfaceStyle(server, local, unifiedUser, previous, next), expected);
    }

    void resetScripts()
    {
        // Four states share three hooks: checking and signed in both use the account transition
        // one. The optional call ?.() makes each script do nothing on a page that lacks the
        // function.
        QCOMPARE(SessionRules::resetScript(WorkspaceSessionState::unavailable(QStringLiteral("x"))),
                 QStringLiteral("window.torvaneDesktopResetForUnavailableSession?.()"));
        QCOMPARE(SessionRules::resetScript(WorkspaceSessionState::signedOut()),
                 QStringLiteral("window.torvaneDesktopResetForSignedOutSession?.()"));
        QCOMPARE(SessionRules::resetScript(WorkspaceSessionState::checking()),
                 QStringLiteral("window.torvaneDesktopResetForAccountTransition?.()"));
        QCOMPARE(SessionRules::resetScript(signedIn(QStringLiteral("u1"))),
                 QStringLiteral("window.torvaneDesktopResetForAccountTransition?.()"));
    }

    void accountChanges_data()
    {
        QTest::addColumn<WorkspaceSessionState>("before");
        QTest::addColumn<WorkspaceSessionState>("after");
        QTest::addColumn<bool>("changes");

        // What counts is the account id on each side. States without an account are equal in this
        // respect, so moving between them is no change.
        QTest::newRow("signed out to checking")
            << WorkspaceSessionState::signedOut() << WorkspaceSessionState::checking() << false;
        QTest::newRow("checking to unavailable")
            << WorkspaceSessionState::checking() << WorkspaceSessionState::unavailable(QStringLiteral("x")) << false;
        QTest::newRow("sign-in") << WorkspaceSessionState::checking() << signedIn(QStringLiteral("u1")) << true;
        QTest::newRow("sign-out") << signedIn(QStringLiteral("u1")) << WorkspaceSessionState::signedOut() << true;
        // Losing contact with the service counts as a change even though the user did not sign
        // out, because the new state no longer holds an account.
        QTest::newRow("signed in to unavailable")
            << signedIn(QStringLiteral("u1")) << WorkspaceSessionState::unavailable(QStringLiteral("x")) << true;
        QTest::newRow("switch") << signedIn(QStringLiteral("u1")) << signedIn(QStringLiteral("u2")) << true;
        QTest::newRow("same account") << signedIn(QStringLiteral("u1")) << signedIn(QStringLiteral("u1")) << false;
    }

    void accountChanges()
    {
        QFETCH(WorkspaceSessionState, before);
        QFETCH(WorkspaceSessionState, after);
        QFETCH(bool, changes);
        QCOMPARE(SessionRules::changesAccount(before, after), changes);
    }

    void productionHostIsTheConfiguredWorkspaceHost()
    {
        // The tables below use a literal host, so this is the check that ties the rule's own host
        // to the first configured one, in lower case.
        QCOMPARE(SessionRules::productionServiceHost(), ProductConfig::productionHosts().first().toLower());
        QCOMPARE(SessionRules::legacyServiceDomains().size(), 2);
    }

    void legacyCopy_data()
    {
        QTest::addColumn<QList<QNetworkCookie>>("cookies");
        QTest::addColumn<QString>("host");
        // The path is looked at only when a copy is expected, so rows without one leave it empty.
        QTest::addColumn<bool>("copied");
        QTest::addColumn<QString>("expectedPath");

        const QDateTime tomorrow = now.addDays(1);
        const QDateTime yesterday = now.addDays(-1);

        // The cookie has no path of its own, and the copy gets "/" instead of an empty one.
        QTest::newRow("legacy cookie expiring tomorrow is copied")
            << QList<QNetworkCookie>{cookie(QStringLiteral("app.torvane.com"), tomorrow)} << productionHost << true
            << "/";
        QTest::newRow("leading dot counts as the legacy domain")
            << QList<QNetworkCookie>{cookie(QStringLiteral(".torvane.com"), tomorrow)} << productionHost << true << "/";
        // Domains are normalised before they are compared: lower case, and without the dot at the
        // end. This one becomes app.torvane.com.
        QTest::newRow("upper-case domain counts as the legacy domain")
            << QList<QNetworkCookie>{cookie(QStringLiteral("App.Torvane.COM."), tomorrow)} << productionHost << true
            << "/";
        // No expiry means a cookie for the session, which must not be mistaken for an expired one.
        QTest::newRow("cookie without expiry is copied")
            << QList<QNetworkCookie>{cookie(QStringLiteral("torvane.com"))} << productionHost << true << "/";
        QTest::newRow("path is kept") << QList<QNetworkCookie>{cookie(
            QStringLiteral("torvane.com"), tomorrow, QStringLiteral("torvane_session"), QStringLiteral("/api"))}
                                      << productionHost << true << "/api";
        QTest::newRow("expired legacy cookie")
            << QList<QNetworkCookie>{cookie(QStringLiteral("app.torvane.com"), yesterday)} << productionHost << false
            << "";
        // The expiry has to lie after the given time. A cookie whose expiry equals it is already
        // out of date.
        QTest::newRow("expiring exactly now")
            << QList<QNetworkCookie>{cookie(QStringLiteral("app.torvane.com"), now)} << productionHost << false << "";
        // A live session on the production host must not be overwritten by an older one. Its
        // leading dot is ignored here just as it is for legacy domains.
        QTest::newRow("session already on the production host")
            << QList<QNetworkCookie>{cookie(QStringLiteral("app.torvane.com"), tomorrow),
                                     cookie(QStringLiteral(".app.kov.ai"), tomorrow)}
            << productionHost << false << "";
        // An expired production cookie is no session, so it is passed over and the legacy one is
        // still copied.
        QTest::newRow("expired production cookie does not prevent the copy")
            << QList<QNetworkCookie>{cookie(QStringLiteral("app.kov.ai"), yesterday),
                                     cookie(QStringLiteral("app.torvane.com"), tomorrow)}
            << productionHost << true << "/";
        // Names are compared with regard to case, so the capital T is enough to rule out the first
        // cookie.
        QTest::newRow("other cookie names are ignored")
            << QList<QNetworkCookie>{cookie(QStringLiteral("app.torvane.com"), tomorrow,
                                            QStringLiteral("Torvane_session")),
                                     cookie(QStringLiteral("app.torvane.com"), tomorrow, QStringLiteral("other"))}
            << productionHost << false << "";
        // The cookie comes from neither a legacy domain nor the production host, so it is no
        // source for a copy.
        QTest::newRow("production-named cookie of another host does not count")
            << QList<QNetworkCookie>{cookie(QStringLiteral("www.kov.ai"), tomorrow)} << productionHost << false << "";
        // Legacy domains are matched whole and not by suffix: old.torvane.com ends in torvane.com
        // but is not in the list.
        QTest::newRow("a subdomain of a legacy domain is not a legacy domain")
            << QList<QNetworkCookie>{cookie(QStringLiteral("old.torvane.com"), tomorrow)} << productionHost << false
            << "";
        // The host asked about must be the production one, so a good legacy cookie is not copied
        // for any other host.
        QTest::newRow("not the production host")
            << QList<QNetworkCookie>{cookie(QStringLiteral("app.torvane.com"), tomorrow)}
            << QStringLiteral("www.kov.ai") << false << "";
        QTest::newRow("no cookies") << QList<QNetworkCookie>{} << productionHost << false << "";
    }

    void legacyCopy()
    {
        QFETCH(QList<QNetworkCookie>, cookies);
        QFETCH(QString, host);
        QFETCH(bool, copied);
        QFETCH(QString, expectedPath);

        const auto copy = SessionRules::legacySessionCookieCopy(cookies, host, now, productionHost, legacyDomains);
        QCOMPARE(copy.has_value(), copied);
        // Ends the rows without a copy here, before the optional is dereferenced below.
        if (!copy)
            return;
        QCOMPARE(copy->name(), QByteArray("torvane_session"));
        QCOMPARE(copy->domain(), productionHost);
        QCOMPARE(copy->path(), expectedPath);
    }

    // The expired cookie is skipped although it comes first in the list. Of the two live ones the
    // earlier wins, even though the later expires two days after it and its domain stands first
    // among the legacy domains. Position in the cookie list decides.
    void legacyCopyTakesTheFirstCandidateWithItsProperties()
    {
        QNetworkCookie first = cookie(QStringLiteral("torvane.com"), now.addDays(3), QStringLiteral("torvane_session"),
                                      QStringLiteral("/"), "first");
        first.setSecure(true);
        first.setHttpOnly(true);
        first.setSameSitePolicy(QNetworkCookie::SameSite::Lax);
        const QNetworkCookie second = cookie(QStringLiteral("app.torvane.com"), now.addDays(5),
                                             QStringLiteral("torvane_session"), QStringLiteral("/"), "second");
        const QNetworkCookie expired = cookie(QStringLiteral("app.torvane.com"), now.addDays(-5),
                                              QStringLiteral("torvane_session"), QStringLiteral("/"), "expired");

        const auto copy = SessionRules::legacySessionCookieCopy({expired, first, second}, productionHost, now,
                                                                productionHost, legacyDomains);
        QVERIFY(copy);
        QCOMPARE(copy->value(), QByteArray("first"));
        // The copy differs from its source in the domain only. Dropping these flags or the expiry
        // would change where the cookie is sent, who can read it and how long it lasts.
        QVERIFY(copy->isSecure());
        QVERIFY(copy->isHttpOnly());
        QCOMPARE(copy->sameSitePolicy(), QNetworkCookie::SameSite::Lax);
        QCOMPARE(copy->expirationDate(), now.addDays(3));

        // The counterpart: a source without the flags yields a copy without them, which shows that
        // the values above were carried over and not set by the rule itself.
        const auto plain
            = SessionRules::legacySessionCookieCopy({second}, productionHost, now, productionHost, legacyDomains);
        QVERIFY(plain);
        QVERIFY(!plain->isSecure());
        QVERIFY(!plain->isHttpOnly());
        QCOMPARE(plain->sameSitePolicy(), QNetworkCookie::SameSite::Default);
    }
};

QTEST_GUILESS_MAIN(TestSessionRules)
#include "tst_sessionrules.moc"
