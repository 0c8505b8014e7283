#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The question a site in an in-app tab makes the desktop ask before a mail or phone address
// leaves the client: one at a time, for an address already in its reduced form. The root view
// shows it as a small dialog; the person's answer opens the address once, or drops it.
class HandOffPrompt : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The browser model owns its hand-off prompt.")
    Q_PROPERTY(bool isActive READ isActive NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY changed)

public:
    using Opener = std::function<void(const QUrl &address)>;

    explicit HandOffPrompt(QObject *parent = nullptr)
        : QObject(parent)
    { }

    // Asks about the address (mailto: or tel:, reduced); the site is the host of the page
    // that asks, and the question goes when its source (the tab's view) does. False, and
    // nothing changes, while another question is open.
    bool ask(const QUrl &address, const QString &site, QObject *source, Opener open);

    bool isActive() const { return m_open != nullptr; }
    QUrl address() const { return m_address; }
    QString title() const;
    QString message() const;
    QString confirmTitle() const;

    // The person's answers; each ends the question, and only the first one counts.
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void decline();

    // The texts of a question, without the object (tested as a table).
    struct Texts
    {
        QString title;
        QString message;
        QString confirmTitle;
    };
    static Texts textsFor(const QUrl &address, const QString &site);

Q_SIGNALS:
    void changed();

private:
    void end();

    QUrl m_address;
    QMetaObject::Connection m_sourceGone;
    QString m_site;
    Opener m_open;
};
