/*
 * Decodes the service's account replies into value types and supplies the sentences shown when
 * account access fails. Each fromJson() opens a reader on one JSON object, takes its keys through
 * that reader and hands the filled value to finish(), which gives back either the value or the
 * failure. The reply envelope runs the nested user and provider objects through their own
 * decoders.
 */
#include "foundation/authmodels.h"

#include "foundation/rawenum.h"

// ---- DesktopAuthIntent

namespace {
// Pairs each intent with its raw word; rawLookups() hands this table to the shared enumeration
// base.
constexpr RawEnum::Row<DesktopAuthIntent::Value> kIntents[] = {
    {DesktopAuthIntent::SignIn, "sign-in"},
    {DesktopAuthIntent::SignUp, "sign-up"},
};
} // namespace

RawEnum::Lookups<DesktopAuthIntent::Value> DesktopAuthIntent::rawLookups()
{
    return RawEnum::lookupsOf<kIntents>();
}

// ---- DesktopAuthProviders

Json::Decoded<DesktopAuthProviders> DesktopAuthProviders::fromJson(const QJsonValue &value)
{
    Json::Reader r(value, QStringLiteral("authProviders"));
    DesktopAuthProviders p;
    // Passing the member's own initial value as the fallback keeps the defaults in one place, the
    // class: an empty object leaves the minimum password length at 15.
    p.googleConfigured = r.boolean(QStringLiteral("googleConfigured"), p.googleConfigured);
    p.emailPasswordEnabled = r.boolean(QStringLiteral("emailPasswordEnabled"), p.emailPasswordEnabled);
    p.emailVerificationRequired = r.boolean(QStringLiteral("emailVerificationRequired"), p.emailVerificationRequired);
    p.verificationEmailConfigured
        = r.boolean(QStringLiteral("verificationEmailConfigured"), p.verificationEmailConfigured);
    p.passwordMinimumLength = r.integer(QStringLiteral("passwordMinimumLength"), p.passwordMinimumLength);
    return r.finish(std::move(p));
}

// ---- DesktopAuthUser

Json::Decoded<DesktopAuthUser> DesktopAuthUser::fromJson(const QJsonValue &value)
{
    Json::Reader r(value, QStringLiteral("user"));
    DesktopAuthUser u;
    u.id = r.string(QStringLiteral("id"));
    u.email = r.string(QStringLiteral("email"));
    u.name = r.string(QStringLiteral("name"));
    u.authProvider = r.string(QStringLiteral("authProvider"));
    // Kept optional so that a service that says nothing stays distinct from one that says false.
    u.guest = r.optionalBool(QStringLiteral("guest"));
    return r.finish(std::move(u));
}

// ---- DesktopAuthMutationEnvelope

Json::Decoded<DesktopAuthMutationEnvelope> DesktopAuthMutationEnvelope::fromJson(const QJsonValue &value)
{
    Json::Reader r(value, QStringLiteral("account reply"));
    DesktopAuthMutationEnvelope e;
    e.ok = r.boolean(QStringLiteral("ok"), false);
    e.authenticated = r.boolean(QStringLiteral("authenticated"), false);
    // A missing user leaves this empty without failing the reply, so callers must test it before
    // use, even when ok is true.
    e.user = r.record<DesktopAuthUser>(QStringLiteral("user"), &DesktopAuthUser::fromJson, false);
    e.error = r.optionalString(QStringLiteral("error"));
    e.message = r.optionalString(QStringLiteral("message"));
    e.email = r.optionalString(QStringLiteral("email"));
    e.authProviders
        = r.record<DesktopAuthProviders>(QStringLiteral("authProviders"), &DesktopAuthProviders::fromJson, false);
    return r.finish(std::move(e));
}

// ---- DesktopAuthenticationError

DesktopAuthenticationError DesktopAuthenticationError::message(const QString &text)
{
    // Only this kind carries its own text; description() ignores the text for the others.
    DesktopAuthenticationError error(Message);
    error.m_text = text;
    return error;
}

QString DesktopAuthenticationError::description() const
{
    // Having no default label lets the compiler warn when a new kind is added without a sentence.
    switch (m_kind) {
    case Message:
        return m_text;
    case InvalidConfiguration:
        return QStringLiteral("Kov AI account access is not configured correctly.");
    case InvalidResponse:
        return QStringLiteral("Kov AI returned an invalid account response. Please try again.");
    case GoogleCancelled:
        return QStringLiteral("Google sign-in was cancelled.");
    case GoogleUnavailable:
        return QStringLiteral("Google sign-in is temporarily unavailable.");
    }
    // Reached only if the kind holds a value outside the enumeration; it keeps the function from
    // ending without a return value.
    return QStringLiteral("Kov AI returned an invalid account response. Please try again.");
}

#include "moc_authmodels.cpp"
