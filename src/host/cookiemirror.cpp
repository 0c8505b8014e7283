#include "host/cookiemirror.h"

#include "foundation/torvanelog.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookieJar>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>
#include <QWebEngineCookieStore>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int FileVersion = 1;

// Qt's public-suffix test, reached through the jar's acceptance rule: a cookie for a domain
// is refused for a host below it exactly when the domain is a public suffix.
class SuffixRules : public QNetworkCookieJar
{
public:
    bool isRegistrable(const QString &domain, const QString &host) const
    {
        QNetworkCookie probe("p", "1");
        probe.setDomain(QLatin1Char('.') + domain);
        return validateCookie(probe, QUrl(QStringLiteral("http://") + host + QLatin1Char('/')));
    }
};

QString cookieKey(const QNetworkCookie &cookie)
{
    return QString::fromLatin1(cookie.name()) + QLatin1Char('\n') + cookie.domain().toLower() + QLatin1Char('\n')
        + cookie.path();
}

// The whole mirror file, or nothing: only a regular file of bounded size is read, and the
// open never waits (a FIFO or device in its place must not hold up start-up).
std::optional<QByteArray> readMirrorFile(const QString &path, bool *missing)
{
    *missing = false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *missing = errno == ENOENT;
        return std::nullopt;
    }
    struct stat info
    { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > SessionCookieMirror::MaximumFileBytes) {
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    // Read in pieces, not as one read of the limit: that would reserve 32 MB on every start.
    // A file that grows meanwhile is still read only up to just past the limit.
    constexpr qint64 pieceBytes = 64 * 1024;
    constexpr qint64 limit = SessionCookieMirror::MaximumFileBytes;
    QByteArray bytes;
    bytes.reserve(qsizetype(info.st_size));
    while (bytes.size() <= limit) {
        const QByteArray piece = file.read(std::min(limit + 1 - bytes.size(), pieceBytes));
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (bytes.size() > limit)
        return std::nullopt;
    return bytes;
}

} // namespace

struct SessionCookieMirror::Wait
{
    std::vector<Expectation> expectations;
    Completion completion;
};

SessionCookieMirror::SessionCookieMirror(const QString &folder, bool persistsSessionCookies, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
    , m_persistsSessionCookies(persistsSessionCookies)
{
    load();
}

SessionCookieMirror::~SessionCookieMirror() = default;

QString SessionCookieMirror::filePath() const
{
    return QDir(m_folder).filePath(fileName());
}

bool SessionCookieMirror::sameKey(const QNetworkCookie &a, const QNetworkCookie &b)
{
    return a.name() == b.name() && a.domain().compare(b.domain(), Qt::CaseInsensitive) == 0 && a.path() == b.path();
}

bool SessionCookieMirror::isExpired(const QNetworkCookie &cookie, const QDateTime &now)
{
    return !cookie.isSessionCookie() && cookie.expirationDate() <= now;
}

bool SessionCookieMirror::sameContent(const QNetworkCookie &a, const QNetworkCookie &b)
{
    return sameKey(a, b) && a.value() == b.value() && a.isSecure() == b.isSecure() && a.isHttpOnly() == b.isHttpOnly()
        && a.sameSitePolicy() == b.sameSitePolicy() && a.isSessionCookie() == b.isSessionCookie()
        && (a.isSessionCookie() || a.expirationDate().toSecsSinceEpoch() == b.expirationDate().toSecsSinceEpoch());
}

QByteArray SessionCookieMirror::contentDigest(const QNetworkCookie &cookie)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(cookie.name());
    hash.addData(QByteArrayView("\n"));
    hash.addData(cookie.domain().toLower().toUtf8());
    hash.addData(QByteArrayView("\n"));
    hash.addData(cookie.path().toUtf8());
    hash.addData(QByteArrayView("\n"));
    hash.addData(cookie.value());
    hash.addData(QByteArrayView("\n"));
    hash.addData(QByteArray::number(int(cookie.isSecure())) + QByteArray::number(int(cookie.isHttpOnly()))
                 + QByteArray::number(int(cookie.sameSitePolicy())));
    hash.addData(cookie.isSessionCookie() ? QByteArray("session")
                                          : QByteArray::number(cookie.expirationDate().toSecsSinceEpoch()));
    return hash.result().toBase64(QByteArray::OmitTrailingEquals);
}

SessionCookieMirror::Expectation SessionCookieMirror::expectationFor(const QNetworkCookie &cookie, bool removal)
{
    return Expectation{cookie.name(), SessionCookieMirror::bareDomain(cookie.domain()), cookie.path(),
                       removal ? QByteArray() : cookie.value(), removal};
}

qsizetype SessionCookieMirror::indexOf(const QNetworkCookie &cookie) const
{
    for (qsizetype i = 0; i < m_cookies.size(); ++i) {
        if (sameKey(m_cookies.at(i), cookie))
            return i;
    }
    return -1;
}

bool SessionCookieMirror::upsert(const QNetworkCookie &cookie)
{
    return upsert(cookie, indexOf(cookie), isExpired(cookie, QDateTime::currentDateTimeUtc()));
}

bool SessionCookieMirror::upsert(const QNetworkCookie &cookie, qsizetype at, bool expired)
{
    if (expired) {
        if (at < 0)
            return false;
        removeAt(at);
        return true;
    }
    if (at < 0) {
        m_cookies.append(cookie);
        m_written.append(++m_writes);
        return true;
    }
    // Written again, even unchanged: it is in use, so it goes last when a cap is reached.
    m_written[at] = ++m_writes;
    if (sameContent(m_cookies.at(at), cookie))
        return false;
    m_cookies[at] = cookie;
    return true;
}

void SessionCookieMirror::removeAt(qsizetype at)
{
    m_cookies.removeAt(at);
    m_written.removeAt(at);
}

QString SessionCookieMirror::capGroup(const QString &domain)
{
    const QString bare = bareDomain(domain);
    if (!QHostAddress(bare).isNull())
        return bare;
    static QHash<QString, QString> known;
    if (const auto found = known.constFind(bare); found != known.constEnd())
        return *found;
    static const SuffixRules rules;
    QString group = bare;
    const QStringList labels = bare.split(QLatin1Char('.'));
    for (qsizetype n = 1; n < labels.size(); ++n) {
        const QString suffix = labels.mid(labels.size() - n).join(QLatin1Char('.'));
        if (rules.isRegistrable(suffix, bare)) {
            group = suffix;
            break;
        }
    }
    if (known.size() > 4096)
        known.clear();
    known.insert(bare, group);
    return group;
}

QList<QNetworkCookie> SessionCookieMirror::evictOverCaps()
{
    // The common case, without grouping anything.
    if (m_cookies.size() <= MaximumCookiesPerDomain)
        return {};
    QHash<QString, QList<qsizetype>> groups;
    for (qsizetype i = 0; i < m_cookies.size(); ++i)
        groups[capGroup(m_cookies.at(i).domain())].append(i);
    // Least wanted first: ordinary cookies before the protected ones, each written longest ago first.
    const auto byEvictionOrder = [this](qsizetype a, qsizetype b) {
        const bool lastA = m_evictedLast && m_evictedLast(m_cookies.at(a));
        const bool lastB = m_evictedLast && m_evictedLast(m_cookies.at(b));
        if (lastA != lastB)
            return !lastA;
        return m_written.at(a) < m_written.at(b);
    };
    QList<qsizetype> evicted;
    for (QList<qsizetype> &members : groups) {
        if (members.size() <= MaximumCookiesPerDomain)
            continue;
        std::sort(members.begin(), members.end(), byEvictionOrder);
        evicted.append(members.mid(0, members.size() - MaximumCookiesPerDomain));
    }
    const qsizetype left = m_cookies.size() - evicted.size();
    if (left > MaximumCookies) {
        QList<qsizetype> rest;
        std::sort(evicted.begin(), evicted.end());
        for (qsizetype i = 0; i < m_cookies.size(); ++i) {
            if (!std::binary_search(evicted.cbegin(), evicted.cend(), i))
                rest.append(i);
        }
        std::sort(rest.begin(), rest.end(), byEvictionOrder);
        evicted.append(rest.mid(0, left - MaximumCookies));
    }
    if (evicted.isEmpty())
        return {};
    std::sort(evicted.begin(), evicted.end());
    QList<QNetworkCookie> out;
    for (auto it = evicted.crbegin(); it != evicted.crend(); ++it) {
        out.prepend(m_cookies.at(*it));
        removeAt(*it);
    }
    qCInfo(TorvaneLog::browser()) << "Cookie caps reached; evicted" << out.size() << "cookies";
    return out;
}

QList<QNetworkCookie> SessionCookieMirror::allCookies() const
{
    QList<QNetworkCookie> out;
    out.reserve(m_cookies.size());
    forEachCookie([&out](const QNetworkCookie &cookie) { out.append(cookie); });
    return out;
}

void SessionCookieMirror::load()
{
    bool missing = false;
    const std::optional<QByteArray> bytes = readMirrorFile(filePath(), &missing);
    if (!bytes) {
        if (!missing)
            qCWarning(TorvaneLog::browser())
                << "cookie mirror file is not a readable regular file of sensible size; starting empty";
        return;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parseError);
    const QJsonObject root = document.object();
    if (parseError.error != QJsonParseError::NoError || !document.isObject()
        || root.value(QLatin1String("version")).toInt() != FileVersion
        || !root.value(QLatin1String("cookies")).isArray()) {
        // The file is rewritten on the next change; nothing else can be recovered from it.
        qCWarning(TorvaneLog::browser()) << "cookie mirror file is not in the expected form; starting empty";
        return;
    }

    const QDateTime now = QDateTime::currentDateTimeUtc();
    bool dropped = false;
    // Positions by key, so that a large file loads in one pass.
    QHash<QString, qsizetype> positions;
    const QJsonArray entries = root.value(QLatin1String("cookies")).toArray();
    positions.reserve(entries.size());
    for (const QJsonValue &entry : entries) {
        const QList<QNetworkCookie> parsed
            = entry.isString() ? QNetworkCookie::parseCookies(entry.toString().toLatin1()) : QList<QNetworkCookie>();
        if (parsed.size() != 1 || parsed.first().domain().isEmpty()) {
            dropped = true;
            continue;
        }
        const QNetworkCookie &cookie = parsed.first();
        if (isExpired(cookie, now) || (cookie.isSessionCookie() && !m_persistsSessionCookies)) {
            dropped = true;
            continue;
        }
        const QString key = cookieKey(cookie);
        const auto found = positions.constFind(key);
        if (found != positions.constEnd()) {
            m_cookies[*found] = cookie;
            m_written[*found] = ++m_writes;
            dropped = true;
            continue;
        }
        positions.insert(key, m_cookies.size());
        m_cookies.append(cookie);
        m_written.append(++m_writes);
    }
    if (!evictOverCaps().isEmpty())
        dropped = true;
    const QJsonArray held = root.value(QLatin1String("webStore")).toArray();
    const QJsonObject reported = root.value(QLatin1String("webStoreReportedAt")).toObject();
    QHash<QByteArray, qint64> digests;
    for (const QJsonValue &digest : held) {
        // A digest without its time (an earlier version's file) counts as unreported: pushed
        // once more, its report then records the time.
        const QJsonValue at = reported.value(digest.toString());
        if (at.isDouble())
            digests.insert(digest.toString().toLatin1(), qint64(at.toDouble()));
    }
    for (const QNetworkCookie &cookie : std::as_const(m_cookies)) {
        const QByteArray digest = contentDigest(cookie);
        if (const auto found = digests.constFind(digest); found != digests.constEnd())
            m_inWebStore.insert(digest, *found);
    }
    if (dropped)
        save();
}

void SessionCookieMirror::save()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QJsonArray entries;
    QJsonArray held;
    QJsonObject reported;
    QHash<QByteArray, qint64> stillHeld;
    for (const QNetworkCookie &cookie : std::as_const(m_cookies)) {
        if (isExpired(cookie, now) || (cookie.isSessionCookie() && !m_persistsSessionCookies))
            continue;
        entries.append(QString::fromLatin1(cookie.toRawForm(QNetworkCookie::Full)));
        const QByteArray digest = contentDigest(cookie);
        if (const auto found = m_inWebStore.constFind(digest); found != m_inWebStore.constEnd()) {
            stillHeld.insert(digest, *found);
            held.append(QString::fromLatin1(digest));
            reported.insert(QString::fromLatin1(digest), double(*found));
        }
    }
    m_inWebStore = stillHeld;
    QJsonObject root;
    root.insert(QLatin1String("version"), FileVersion);
    root.insert(QLatin1String("cookies"), entries);
    // Earlier versions ignore these keys and push every cookie, as they always did.
    root.insert(QLatin1String("webStore"), held);
    root.insert(QLatin1String("webStoreReportedAt"), reported);

    if (!QDir().mkpath(m_folder)) {
        qCWarning(TorvaneLog::browser()) << "cookie mirror folder could not be created";
        return;
    }
    QSaveFile file(filePath());
    // Owner-only before the first byte is written, like the engine's own cookie file.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qCWarning(TorvaneLog::browser()) << "cookie mirror file could not be written:" << file.errorString();
        file.cancelWriting();
        return;
    }
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    if (!file.commit())
        qCWarning(TorvaneLog::browser()) << "cookie mirror file could not be written:" << file.errorString();
}

QUrl SessionCookieMirror::hostOnlyOrigin(const QNetworkCookie &cookie)
{
    const QString domain = cookie.domain();
    if (domain.isEmpty() || domain.startsWith(QLatin1Char('.')))
        return {};
    QUrl origin;
    origin.setScheme(cookie.isSecure() ? QStringLiteral("https") : QStringLiteral("http"));
    origin.setHost(domain);
    origin.setPath(QStringLiteral("/"));
    return origin;
}

void SessionCookieMirror::pushToWebStore(const QNetworkCookie &cookie)
{
    if (!m_webStore)
        return;
    // An expired cookie only deletes: the store reports no addition for it.
    if (!isExpired(cookie, QDateTime::currentDateTimeUtc())) {
        // A push the store refused is never reported; such keys must not pile up.
        if (m_unconfirmedPushes.size() > MaximumCookies)
            m_unconfirmedPushes.clear();
        ++m_unconfirmedPushes[cookieKey(cookie)];
    }
    const QUrl origin = hostOnlyOrigin(cookie);
    if (origin.isEmpty()) {
        m_webStore->setCookie(cookie);
        return;
    }
    // The web store turns any domain it is given into a domain cookie; a host-only cookie
    // goes in with no domain and its host as the origin.
    QNetworkCookie hostOnly(cookie);
    hostOnly.setDomain(QString());
    m_webStore->setCookie(hostOnly, origin);
}

void SessionCookieMirror::deleteFromWebStore(const QNetworkCookie &cookie)
{
    if (!m_webStore)
        return;
    const QUrl origin = hostOnlyOrigin(cookie);
    if (origin.isEmpty()) {
        m_webStore->deleteCookie(cookie);
        return;
    }
    QNetworkCookie hostOnly(cookie);
    hostOnly.setDomain(QString());
    m_webStore->deleteCookie(hostOnly, origin);
}

void SessionCookieMirror::attach(QWebEngineCookieStore *store)
{
    if (m_webStore == store)
        return;
    if (m_webStore)
        disconnect(m_webStore, nullptr, this, nullptr);
    m_webStore = store;
    m_unconfirmedPushes.clear();
    if (!store)
        return;
    connect(store, &QWebEngineCookieStore::cookieAdded, this, &SessionCookieMirror::webCookieAdded);
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, &SessionCookieMirror::webCookieRemoved);
    // The engine writes what it reported into its database up to half a minute later, or as it
    // exits: a report newer than the database's last write may have ended with a program
    // killed in between (and the page would go without that cookie), so it is pushed again.
    const QFileInfo database(QDir(m_folder).filePath(webStoreFileName()));
    const qint64 written = database.exists() ? database.lastModified().toMSecsSinceEpoch() : -1;
    for (const QNetworkCookie &cookie : allCookies()) {
        const auto found = m_inWebStore.constFind(contentDigest(cookie));
        if (found == m_inWebStore.constEnd() || *found >= written)
            pushToWebStore(cookie);
    }
}

void SessionCookieMirror::storeCookies(const QList<QNetworkCookie> &cookies, Completion completion)
{
    if (cookies.isEmpty()) {
        if (completion)
            completion();
        return;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    struct Write
    {
        QNetworkCookie cookie;
        bool expired;
        bool held;
    };
    std::vector<Write> writes;
    bool changed = false;
    for (const QNetworkCookie &cookie : cookies) {
        if (cookie.domain().isEmpty())
            continue;
        const bool expired = isExpired(cookie, now);
        const qsizetype at = indexOf(cookie);
        changed = upsert(cookie, at, expired) || changed;
        writes.push_back({cookie, expired, at >= 0});
    }
    // The caps are applied before the web store sees anything, so that it never holds more
    // than its own caps and never evicts on its own (it would evict by its own measure of
    // use, which our requests do not touch, and report it as a removal the mirror follows).
    const QList<QNetworkCookie> evicted = evictOverCaps();
    changed = changed || !evicted.isEmpty();
    std::vector<Expectation> expectations;
    if (m_webStore) {
        for (const QNetworkCookie &cookie : evicted)
            deleteFromWebStore(cookie);
        for (const Write &write : writes) {
            // A cookie of this batch that a cap took at once never reaches the store.
            if (!write.expired && indexOf(write.cookie) < 0)
                continue;
            pushToWebStore(write.cookie);
            // An expired cookie only deletes; the store reports that only when it held one.
            if (!write.expired)
                expectations.push_back(expectationFor(write.cookie, false));
            else if (write.held)
                expectations.push_back(expectationFor(write.cookie, true));
        }
    }
    if (changed) {
        save();
        Q_EMIT cookiesChanged();
    }
    finishWhenReported(std::move(expectations), std::move(completion));
}

void SessionCookieMirror::noteWebStoreLive()
{
    m_webStoreLive = true;
}

void SessionCookieMirror::deleteCookies(const Predicate &predicate, Completion completion)
{
    std::vector<Expectation> expectations;
    QList<QNetworkCookie> removed;
    for (qsizetype i = m_cookies.size() - 1; i >= 0; --i) {
        if (predicate(m_cookies.at(i))) {
            removed.prepend(m_cookies.at(i));
            removeAt(i);
        }
    }
    for (const QNetworkCookie &cookie : std::as_const(removed)) {
        if (!m_webStore)
            continue;
        deleteFromWebStore(cookie);
        expectations.push_back(expectationFor(cookie, true));
    }
    if (!removed.isEmpty()) {
        save();
        Q_EMIT cookiesChanged();
    }
    finishWhenReported(std::move(expectations), std::move(completion));
}

void SessionCookieMirror::finishWhenReported(std::vector<Expectation> expectations, Completion completion)
{
    if (expectations.empty() || !m_webStoreLive) {
        // Callers rely on the completion arriving from the event loop, as the web store's would.
        QTimer::singleShot(0, this, [completion = std::move(completion)] {
            if (completion)
                completion();
        });
        return;
    }
    auto wait = std::make_shared<Wait>();
    wait->expectations = std::move(expectations);
    wait->completion = std::move(completion);
    std::weak_ptr<Wait> weak = wait;
    QTimer::singleShot(m_storeWaitLimit, this, [this, weak] {
        // The web store gave no word in time; the mirror already holds the change.
        const auto held = weak.lock();
        if (!held)
            return;
        std::erase(m_waits, held);
        if (held->completion)
            held->completion();
    });
    m_waits.push_back(std::move(wait));
}

void SessionCookieMirror::settle(const QNetworkCookie &cookie, bool removal)
{
    const QString domain = SessionCookieMirror::bareDomain(cookie.domain());
    std::vector<std::shared_ptr<Wait>> done;
    for (const auto &wait : m_waits) {
        auto &list = wait->expectations;
        const auto match = std::find_if(list.begin(), list.end(), [&](const Expectation &e) {
            return e.removal == removal && e.name == cookie.name() && e.domain == domain && e.path == cookie.path()
                && (removal || e.value == cookie.value());
        });
        if (match == list.end())
            continue;
        list.erase(match);
        if (list.empty())
            done.push_back(wait);
    }
    for (const auto &wait : done) {
        std::erase(m_waits, wait);
        if (wait->completion)
            wait->completion();
    }
}

void SessionCookieMirror::webCookieAdded(const QNetworkCookie &cookie)
{
    m_webStoreLive = true;
    m_pendingRemovals.remove(cookieKey(cookie));
    if (const auto pending = m_unconfirmedPushes.find(cookieKey(cookie)); pending != m_unconfirmedPushes.end()) {
        if (--*pending <= 0)
            m_unconfirmedPushes.erase(pending);
    }
    if (!cookie.domain().isEmpty() && upsert(cookie)) {
        for (const QNetworkCookie &evicted : evictOverCaps())
            deleteFromWebStore(evicted);
        noteHeldByWebStore(cookie);
        save();
        Q_EMIT cookiesChanged();
    } else if (noteHeldByWebStore(cookie)) {
        save();
    }
    settle(cookie, false);
}

bool SessionCookieMirror::noteHeldByWebStore(const QNetworkCookie &cookie)
{
    const qsizetype at = indexOf(cookie);
    if (at < 0 || !sameContent(m_cookies.at(at), cookie))
        return false;
    const QByteArray digest = contentDigest(m_cookies.at(at));
    if (m_inWebStore.contains(digest))
        return false;
    m_inWebStore.insert(digest, QDateTime::currentMSecsSinceEpoch());
    return true;
}

void SessionCookieMirror::webCookieRemoved(const QNetworkCookie &cookie)
{
    m_webStoreLive = true;
    // The store reports an overwrite as the removal of the old value after the mirror already
    // holds the new one; only a removal of exactly what the mirror holds removes it. When
    // the new value equals the old (a server renewing the session's expiry), the value
    // cannot tell the two apart: a removal that comes while a push of that cookie is still
    // unreported is the overwrite. Followed, it took the session out of the mirror until
    // the addition came, and a request sent meanwhile went without it (signed out).
    if (m_unconfirmedPushes.contains(cookieKey(cookie))) {
        settle(cookie, true);
        return;
    }
    // A page's own reply that renews the cookie is reported the same way, with no push of ours
    // to tell it from a deletion: the mirror keeps the cookie until the grace has passed
    // without the addition, so a request sent in between still carries it. A deletion is
    // followed late by that much, while a session lost to an overwrite would sign the person out.
    const qsizetype at = indexOf(cookie);
    if (at >= 0 && m_cookies.at(at).value() == cookie.value()) {
        const quint64 ticket = ++m_removalTickets;
        m_pendingRemovals.insert(cookieKey(cookie), ticket);
        QTimer::singleShot(OverwriteGrace, this, [this, cookie, ticket] { followRemoval(cookie, ticket); });
    }
    settle(cookie, true);
}

void SessionCookieMirror::followRemoval(const QNetworkCookie &cookie, quint64 ticket)
{
    const auto pending = m_pendingRemovals.constFind(cookieKey(cookie));
    if (pending == m_pendingRemovals.constEnd() || *pending != ticket)
        return;
    m_pendingRemovals.erase(pending);
    const qsizetype at = indexOf(cookie);
    if (at >= 0 && m_cookies.at(at).value() == cookie.value()) {
        removeAt(at);
        save();
        Q_EMIT cookiesChanged();
    }
}

QString SessionCookieMirror::bareDomain(const QString &domain)
{
    QString d = domain.toLower();
    while (d.startsWith(QLatin1Char('.')))
        d.remove(0, 1);
    while (d.endsWith(QLatin1Char('.')))
        d.chop(1);
    return d;
}

#include "moc_cookiemirror.cpp"
