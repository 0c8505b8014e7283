#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <QWebEngineCookieStore>

// The client's own copy of the cookies that the main web profile and the request layer
// share. Qt's web cookie store cannot list the cookies it loaded from disk and cannot
// confirm a write, so requests read their cookies here, and every change is carried into
// the web store so that pages see the same session.
//
// A cookie's domain is held the way QNetworkCookie::normalize() leaves it: with a leading
// dot for a domain cookie, without one for a host-only cookie.
//
// The mirror is persisted as one owner-only file in the folder it is given (the web
// profile's data folder), rewritten atomically on every change and read when the mirror is
// created, so that it is complete before the first request. Expired cookies are dropped.
class SessionCookieMirror : public QObject
{
    Q_OBJECT

public:
    using Predicate = std::function<bool(const QNetworkCookie &)>;
    using Completion = std::function<void()>;

    static constexpr std::chrono::milliseconds DefaultStoreWaitLimit{2000};
    // How long a removal the web store reports of exactly what the mirror holds waits for the
    // addition that would make it an overwrite (see webCookieRemoved()).
    static constexpr std::chrono::milliseconds OverwriteGrace{1500};
    // A browser's caps: cookies per registrable domain (or IP address) and in all. The
    // engine's own caps are no lower, so it never has to evict what the mirror keeps.
    static constexpr int MaximumCookiesPerDomain = 180;
    static constexpr int MaximumCookies = 3000;
    // A mirror file larger than this is not read (the caps keep a real one far smaller).
    static constexpr qint64 MaximumFileBytes = 32 * 1024 * 1024;

    // Reads the mirror file in folder at once (a missing or unreadable file is an empty mirror).
    // persistsSessionCookies: whether cookies without an expiry date are kept in the file;
    // match the web profile's policy (true only when it forces persistent cookies).
    explicit SessionCookieMirror(const QString &folder, bool persistsSessionCookies = false, QObject *parent = nullptr);
    ~SessionCookieMirror() override;

    static QString fileName() { return QStringLiteral("kov-session-cookies.json"); }
    QString filePath() const;

    bool persistsSessionCookies() const { return m_persistsSessionCookies; }

    // The longest time storeCookies() and deleteCookies() wait for the web store to report a change.
    void setStoreWaitLimit(std::chrono::milliseconds limit) { m_storeWaitLimit = limit; }
    std::chrono::milliseconds storeWaitLimit() const { return m_storeWaitLimit; }

    // Follows the web store's additions and removals, and pushes into it every mirrored
    // cookie it has not reported holding already. The store keeps what it reported in its own
    // file, so a start with nothing new pushes nothing (a re-set of an unchanged cookie would
    // still make the engine rewrite its cookie database). Without that database everything is
    // pushed again.
    void attach(QWebEngineCookieStore *store);
    // The web store's database in the mirror's folder (the profile's data folder).
    static QString webStoreFileName() { return QStringLiteral("Cookies"); }
    QWebEngineCookieStore *webStore() const { return m_webStore; }

    // The engine keeps every write to its store until the profile's network context exists,
    // which only a web view brings, and says nothing before. Until the store has shown it is
    // up (it reported a change, or this was called when a page started loading), storing
    // and deleting complete without waiting: the engine applies the held writes when the
    // context comes up, before that page's first request.
    void noteWebStoreLive();
    bool isWebStoreLive() const { return m_webStoreLive; }

    // Cookies for which this is true go last when a cap is reached (the account's session).
    void setEvictedLast(Predicate predicate) { m_evictedLast = std::move(predicate); }

    // The unexpired cookies, in the order they were first stored.
    QList<QNetworkCookie> allCookies() const;
    // Calls visit with each cookie allCookies() would list, in the same order, without
    // copying the list.
    template<typename Visit> void forEachCookie(Visit &&visit) const
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const QNetworkCookie &cookie : m_cookies) {
            if (!isExpired(cookie, now))
                visit(cookie);
        }
    }

    // Stores normalised cookies; a cookie that has already expired deletes its namesake
    // (that is how a server removes a cookie). Over a cap, the cookies written longest ago
    // are evicted from both stores first (see setEvictedLast()). The mirror changes at once;
    // the completion runs later on the event loop, once the web store has reported every
    // change or the wait limit passed. With no cookies the completion runs at once.
    void storeCookies(const QList<QNetworkCookie> &cookies, Completion completion = {});

    // Deletes every mirrored cookie for which predicate is true, from both stores. The
    // completion runs as for storeCookies().
    void deleteCookies(const Predicate &predicate, Completion completion = {});

    // A cookie's domain lower-cased, without its leading and trailing dots.
    static QString bareDomain(const QString &domain);
    // The web store origin for a host-only cookie (scheme by the secure flag, host, "/");
    // empty for a domain cookie.
    static QUrl hostOnlyOrigin(const QNetworkCookie &cookie);
    // The domain whose cookies count against one cap, as a browser groups them: the IP
    // address, or the registrable domain (one label below the public suffix).
    static QString capGroup(const QString &domain);

Q_SIGNALS:
    // The mirror's cookies changed (after the change is written to the file).
    void cookiesChanged();

private:
    struct Expectation
    {
        QByteArray name;
        QString domain; // without leading dot, lower case
        QString path;
        QByteArray value; // empty for a removal
        bool removal = false;
    };
    struct Wait;

    static bool sameKey(const QNetworkCookie &a, const QNetworkCookie &b);
    static bool isExpired(const QNetworkCookie &cookie, const QDateTime &now);
    static bool sameContent(const QNetworkCookie &a, const QNetworkCookie &b);
    static Expectation expectationFor(const QNetworkCookie &cookie, bool removal);
    // Identifies a cookie's content as sameContent() compares it.
    static QByteArray contentDigest(const QNetworkCookie &cookie);

    qsizetype indexOf(const QNetworkCookie &cookie) const;
    // Removes cookies over the caps from the mirror and returns them.
    QList<QNetworkCookie> evictOverCaps();
    void removeAt(qsizetype at);
    // Returns true when the mirror changed. at: the cookie's index, as indexOf() gives it.
    bool upsert(const QNetworkCookie &cookie, qsizetype at, bool expired);
    bool upsert(const QNetworkCookie &cookie);
    void load();
    void save();
    void pushToWebStore(const QNetworkCookie &cookie);
    void deleteFromWebStore(const QNetworkCookie &cookie);
    void finishWhenReported(std::vector<Expectation> expectations, Completion completion);
    void settle(const QNetworkCookie &cookie, bool removal);

    void webCookieAdded(const QNetworkCookie &cookie);
    // Records that the web store holds cookie as the mirror does; true when that is news.
    bool noteHeldByWebStore(const QNetworkCookie &cookie);
    void webCookieRemoved(const QNetworkCookie &cookie);
    // Follows a removal the grace has passed for, unless an addition of the key came since.
    void followRemoval(const QNetworkCookie &cookie, quint64 ticket);

    QString m_folder;
    QList<QNetworkCookie> m_cookies;
    // When each cookie of m_cookies was last written, as a rising count (same positions).
    QList<quint64> m_written;
    quint64 m_writes = 0;
    Predicate m_evictedLast;
    bool m_webStoreLive = false;
    // Digests of the cookies the web store reported holding with exactly this content, with
    // when it reported each (milliseconds since the epoch).
    QHash<QByteArray, qint64> m_inWebStore;
    // Pushes into the web store whose addition it has not reported yet, by cookie key. The
    // store reports an overwrite as the removal of its earlier copy first; while a push of
    // that key is on its way, such a removal is not the removal of what the mirror holds.
    QHash<QString, int> m_unconfirmedPushes;
    // Removals of what the mirror holds that wait out the grace, by cookie key, with the ticket
    // of the latest; an addition of the key drops its entry.
    QHash<QString, quint64> m_pendingRemovals;
    quint64 m_removalTickets = 0;
    QPointer<QWebEngineCookieStore> m_webStore;
    bool m_persistsSessionCookies = false;
    std::chrono::milliseconds m_storeWaitLimit = DefaultStoreWaitLimit;
    std::vector<std::shared_ptr<Wait>> m_waits;
};
