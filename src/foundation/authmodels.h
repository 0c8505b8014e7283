#pragma once

#include "foundation/json.h"
#include "foundation/rawenum.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Signing in to an existing account, or creating one. The raw value is the `intent` word of
// the Google sign-in start address.
class DesktopAuthIntent : public RawEnum::Enumeration<DesktopAuthIntent>
{
    Q_GADGET
    QML_VALUE_TYPE(desktopAuthIntent)
    Q_PROPERTY(QString raw READ raw CONSTANT)

public:
    enum Value { SignIn, SignUp };
    Q_ENUM(Value)

    using Enumeration::Enumeration;
    static RawEnum::Lookups<Value> rawLookups();
    QString id() const { return raw(); }
};

// The sign-in methods and password rule the service announces. Until it does, both methods
// read as off and a new password needs 15 characters.
class DesktopAuthProviders
{
    Q_GADGET
    QML_VALUE_TYPE(desktopAuthProviders)
    Q_PROPERTY(bool googleConfigured MEMBER googleConfigured)
    Q_PROPERTY(bool emailPasswordEnabled MEMBER emailPasswordEnabled)
    Q_PROPERTY(bool emailVerificationRequired MEMBER emailVerificationRequired)
    Q_PROPERTY(bool verificationEmailConfigured MEMBER verificationEmailConfigured)
    Q_PROPERTY(qint64 passwordMinimumLength MEMBER passwordMinimumLength)

public:
    bool googleConfigured = false;
    bool emailPasswordEnabled = false;
    bool emailVerificationRequired = true;
    bool verificationEmailConfigured = false;
    qint64 passwordMinimumLength = 15; // kept as sent, even when zero or negative

    static Json::Decoded<DesktopAuthProviders> fromJson(const QJsonValue &value);

    friend bool operator==(const DesktopAuthProviders &, const DesktopAuthProviders &) = default;
};

// The account an account-changing request returns.
class DesktopAuthUser
{
public:
    QString id;
    QString email;
    QString name;
    QString authProvider;
    std::optional<bool> guest; // absent when the service does not say

    // The four texts are required.
    static Json::Decoded<DesktopAuthUser> fromJson(const QJsonValue &value);

    friend bool operator==(const DesktopAuthUser &, const DesktopAuthUser &) = default;
};

// The reply of password sign-in, account creation and the Google code exchange.
class DesktopAuthMutationEnvelope
{
public:
    bool ok = false;
    bool authenticated = false;
    std::optional<DesktopAuthUser> user;
    std::optional<QString> error; // the service's failure text
    std::optional<QString> message; // the service's informational text
    std::optional<QString> email;
    std::optional<DesktopAuthProviders> authProviders;

    // Every key optional; a present value of the wrong type, or a user without its required
    // texts, fails the whole reply.
    static Json::Decoded<DesktopAuthMutationEnvelope> fromJson(const QJsonValue &value);
};

// A failure of account access, with the sentence shown to the user.
class DesktopAuthenticationError
{
public:
    enum Kind { Message, InvalidConfiguration, InvalidResponse, GoogleCancelled, GoogleUnavailable };

    constexpr DesktopAuthenticationError(Kind kind)
        : m_kind(kind)
    { }
    // A failure described by the given text, verbatim (for example the service's `error`).
    static DesktopAuthenticationError message(const QString &text);

    Kind kind() const { return m_kind; }
    // Never absent; final user-facing text.
    QString description() const;

private:
    Kind m_kind;
    QString m_text;
};
