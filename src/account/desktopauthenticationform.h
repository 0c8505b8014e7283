#pragma once

#include "foundation/authmodels.h"
#include "host/desktopbrowsermodel.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The state behind the sign-in form: the chosen intent, the four typed texts and the field
// that should have the keyboard focus, with everything the form shows derived from them and
// from the model. The form validates and sends nothing itself; the model does.
class DesktopAuthenticationForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DesktopBrowserModel *browser READ browser WRITE setBrowser NOTIFY browserChanged)
    Q_PROPERTY(bool allowsDismissal READ allowsDismissal WRITE setAllowsDismissal NOTIFY allowsDismissalChanged)
    // The intent picker: true while creating an account.
    Q_PROPERTY(bool signingUp READ isSigningUp WRITE setSigningUp NOTIFY intentChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString passwordConfirmation READ passwordConfirmation WRITE setPasswordConfirmation NOTIFY
                   passwordConfirmationChanged)
    // "name", "email", "password", "confirmation", or empty when no input has the focus.
    Q_PROPERTY(QString focusedField READ focusedField WRITE setFocusedField NOTIFY focusedFieldChanged)

    Q_PROPERTY(QString title READ title NOTIFY intentChanged)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY stateChanged)
    Q_PROPERTY(QString googleTitle READ googleTitle NOTIFY intentChanged)
    Q_PROPERTY(bool inFlight READ inFlight NOTIFY stateChanged)
    Q_PROPERTY(bool primaryEnabled READ primaryEnabled NOTIFY stateChanged)
    Q_PROPERTY(qreal primaryOpacity READ primaryOpacity NOTIFY stateChanged)
    Q_PROPERTY(bool googleEnabled READ googleEnabled NOTIFY stateChanged)
    Q_PROPERTY(qreal googleOpacity READ googleOpacity NOTIFY stateChanged)
    Q_PROPERTY(bool googlePending READ googlePending NOTIFY stateChanged)
    Q_PROPERTY(bool closeEnabled READ closeEnabled NOTIFY stateChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY stateChanged)
    Q_PROPERTY(bool hintIsWarning READ hintIsWarning NOTIFY stateChanged)
    Q_PROPERTY(QString websiteLinkText READ websiteLinkText CONSTANT)
    Q_PROPERTY(QUrl websiteLinkURL READ websiteLinkURL NOTIFY browserChanged)
    Q_PROPERTY(QColor noticeTint READ noticeTint CONSTANT)

public:
    // The inputs of the form, in layout order.
    enum class Field { name, email, password, confirmation };
    // Exactly the four raw values; any other text is no field.
    static std::optional<Field> fieldFromRaw(const QString &raw);
    static QString rawValue(Field field);

    explicit DesktopAuthenticationForm(QObject *parent = nullptr);

    DesktopBrowserModel *browser() const { return m_browser; }
    void setBrowser(DesktopBrowserModel *browser);
    bool allowsDismissal() const { return m_allowsDismissal; }
    void setAllowsDismissal(bool value);

    DesktopAuthIntent intent() const { return m_intent; }
    // A change tells the model, empties both passwords and moves the focus.
    void setIntent(DesktopAuthIntent intent);
    bool isSigningUp() const { return m_intent == DesktopAuthIntent::SignUp; }
    void setSigningUp(bool value);

    QString name() const { return m_name; }
    void setName(const QString &value);
    QString email() const { return m_email; }
    void setEmail(const QString &value);
    QString password() const { return m_password; }
    void setPassword(const QString &value);
    QString passwordConfirmation() const { return m_passwordConfirmation; }
    void setPasswordConfirmation(const QString &value);
    QString focusedField() const { return m_focusedField ? rawValue(*m_focusedField) : QString(); }
    void setFocusedField(const QString &raw);

    QString title() const;
    QString primaryTitle() const;
    QString googleTitle() const;
    bool inFlight() const;
    bool primaryEnabled() const;
    qreal primaryOpacity() const;
    bool googleEnabled() const;
    qreal googleOpacity() const;
    bool googlePending() const;
    bool closeEnabled() const { return !inFlight(); }
    QString notice() const;
    QString error() const;
    QString hint() const;
    bool hintIsWarning() const;
    QString websiteLinkText() const;
    QUrl websiteLinkURL() const;
    QColor noticeTint() const;

    // The form is shown: it takes the model's intent and focuses the first input.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void submitPasswordForm();
    Q_INVOKABLE void continueWithGoogle();
    Q_INVOKABLE void cancelGoogleSignIn();
    // Closes the sheet; nothing while a request runs.
    Q_INVOKABLE void close();
    Q_INVOKABLE void openWebsiteLink();

Q_SIGNALS:
    void browserChanged();
    void allowsDismissalChanged();
    void intentChanged();
    void nameChanged();
    void emailChanged();
    void passwordChanged();
    void passwordConfirmationChanged();
    void focusedFieldChanged();
    // Something the form shows from the model changed.
    void stateChanged();
    // The view moves the keyboard focus to this input ("name", "email", ...).
    void focusRequested(const QString &field);

private:
    void requestFocus(Field field);
    void followModelIntent();
    DesktopAuthProviders providers() const;

    QPointer<DesktopBrowserModel> m_browser;
    bool m_allowsDismissal = false;
    DesktopAuthIntent m_intent = DesktopAuthIntent::SignIn;
    QString m_name;
    QString m_email;
    QString m_password;
    QString m_passwordConfirmation;
    std::optional<Field> m_focusedField;
};
