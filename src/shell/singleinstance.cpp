/*
 * Passes URLs from a later process to the first one over a local socket. The sending side is one
 * blocking exchange: connect, write the message, wait for the acknowledgement. The listening side
 * runs on socket signals: each connection gathers its bytes until the blank line, is acknowledged,
 * and only then turns into activationRequested() and urlReceived(). Both sides share Magic,
 * Acknowledgement and the two limits, so a change to the format has to be made in the writer and
 * the reader together.
 */
#include "shell/singleinstance.h"

#include "foundation/torvanelog.h"
#include "productconfig.h"
#include "shell/launcharguments.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <unistd.h>

namespace {

const QByteArray Magic = QByteArrayLiteral("KOV1\n");
const QByteArray Acknowledgement = QByteArrayLiteral("OK\n");
// Counted from the moment of acceptance, not from the last byte, so a peer that trickles data
// gains no extra time.
constexpr int ServerReadTimeoutMs = 5000;

} // namespace

SingleInstance::SingleInstance(const QString &serverName, QObject *parent)
    : QObject(parent)
    , m_serverName(serverName.isEmpty() ? defaultServerName() : serverName)
{ }

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName()
{
    // The user id keeps two users' sockets apart where they share a directory.
    const QString name = QStringLiteral("%1-%2.instance")
                             .arg(ProductConfig::bundleIdentifier())
                             .arg(static_cast<qulonglong>(::getuid()));
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return name;
    return QDir(runtime).filePath(name);
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::sendToRunningInstance(const QList<QUrl> &urls, int timeoutMs)
{
    QLocalSocket socket;
    // The timeout bounds each wait separately: with 2000 ms, the connect, the write and one wait
    // for the answer can take about 6 seconds together.
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;

    QByteArray message = Magic;
    int count = 0;
    for (const QUrl &url : urls) {
        if (count == MaxURLs)
            break;
        const QByteArray line = url.toEncoded();
        // The 2 covers this line's newline and the final blank line. After the 5 bytes of Magic, a
        // 65529-byte URL just fits into 65536. A URL that is skipped does not count towards
        // MaxURLs, and a shorter one after it may still fit.
        if (line.contains('\n') || message.size() + line.size() + 2 > MaxMessageBytes)
            continue;
        message += line + '\n';
        ++count;
    }
    // With no URLs the message is "KOV1\n\n", which is complete and still brings the running
    // instance forward.
    message += '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;

    QByteArray answer;
    // The answer may arrive in pieces; each read asks only for the bytes still needed.
    while (answer.size() < Acknowledgement.size()) {
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(timeoutMs))
            return false;
        answer += socket.read(Acknowledgement.size() - answer.size());
    }
    socket.disconnectFromServer();
    return answer == Acknowledgement;
}

bool SingleInstance::listen()
{
    if (isListening())
        return true;
    if (!m_server) {
        m_server = new QLocalServer(this);
        // No access options: with them Qt binds elsewhere and renames the socket into
        // place, replacing a live instance's socket. The runtime directory is private to
        // the user, and a socket in /tmp is created under the user's umask.
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    }
    if (m_server->listen(m_serverName))
        return true;
    if (m_server->serverError() != QAbstractSocket::AddressInUseError)
        return false;

    // The name is taken: by a live instance (which answers) or by a socket file that a
    // crashed one left behind (which nobody answers).
    QLocalSocket probe;
    // The probe sends nothing, so a live instance sees an empty connection and emits no signal for
    // it.
    probe.connectToServer(m_serverName);
    if (probe.waitForConnected(500)) {
        probe.abort();
        return false;
    }
    // Reached only when nobody answered: removing the file under a live instance would cut it off
    // from later launches.
    QLocalServer::removeServer(m_serverName);
    return m_server->listen(m_serverName);
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        // The extra byte lets an oversized message go past the limit and be rejected, instead of
        // stalling exactly at it.
        socket->setReadBufferSize(MaxMessageBytes + 1);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that never finishes its message is dropped.
        QTimer::singleShot(ServerReadTimeoutMs, socket, [socket] { socket->abort(); });
        // Bytes that came before readyRead was connected may bring no further signal, so they are
        // read now.
        if (socket->bytesAvailable())
            readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket *socket)
{
    // The partial message is kept on the socket itself, so simultaneous connections never mix and
    // it goes when the socket does.
    QByteArray buffer = socket->property("kovBuffer").toByteArray();
    buffer += socket->readAll();
    if (buffer.size() > MaxMessageBytes || (buffer.size() >= Magic.size() && !buffer.startsWith(Magic))) {
        qCWarning(TorvaneLog::lifecycle()) << "Ignored a malformed message from another launch";
        socket->abort();
        return;
    }
    // The search starts at the newline that ends Magic, so a message without URLs is found too
    // (end is 4, no lines). For "KOV1\na:b\n\n" end is 8 and the 4 bytes from 5 on are "a:b\n".
    const qsizetype end = buffer.indexOf("\n\n", Magic.size() - 1);
    if (end < 0) {
        socket->setProperty("kovBuffer", buffer);
        return;
    }
    socket->setProperty("kovBuffer", QByteArray());
    // Answered before the signals go out, because the sender is blocked waiting and the slots may
    // take long.
    socket->write(Acknowledgement);
    socket->flush();
    socket->disconnectFromServer();

    const QList<QByteArray> lines = buffer.mid(Magic.size(), end - Magic.size() + 1).split('\n');
    QList<QUrl> urls;
    for (const QByteArray &line : lines) {
        if (line.isEmpty() || urls.size() == MaxURLs)
            continue;
        const QString text = QString::fromUtf8(line);
        if (LaunchArguments::isURLArgument(text))
            urls.append(QUrl(text, QUrl::StrictMode));
    }
    Q_EMIT activationRequested();
    for (const QUrl &url : std::as_const(urls))
        Q_EMIT urlReceived(url);
}
