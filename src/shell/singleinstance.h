#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class QLocalServer;
class QLocalSocket;

// One client per user: the first process listens on a local socket; a later launch hands
// its URL arguments over that socket and exits, and the running one comes to the front.
//
// Wire format, client to server: "KOV1\n", then one URL per line, then an empty line.
// The server answers "OK\n" once it has taken the message. Everything received is data:
// lines that are not absolute URLs are dropped, and size limits hold.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxURLs = 16;
    static constexpr int MaxMessageBytes = 64 * 1024;

    // `serverName` empty: the name for this application and user.
    explicit SingleInstance(const QString &serverName = {}, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The application id and the user's id, under the user's runtime directory when the
    // system has one (it is private to the user).
    static QString defaultServerName();

    QString serverName() const { return m_serverName; }
    bool isListening() const;

    // Hands the URLs to a running instance. True when one took them (this process should
    // then exit); false when none is running or it did not answer in time.
    bool sendToRunningInstance(const QList<QUrl> &urls, int timeoutMs = 2000);
    // Starts listening; a socket left behind by a crashed instance is replaced. False when
    // another instance owns the name or the socket cannot be created.
    bool listen();

Q_SIGNALS:
    // A later launch asked to be shown (once per hand-over, with or without URLs).
    void activationRequested();
    // One URL handed over by a later launch; not yet validated for any purpose.
    void urlReceived(const QUrl &url);

private:
    void acceptConnection();
    void readFrom(QLocalSocket *socket);

    QString m_serverName;
    QLocalServer *m_server = nullptr;
};
