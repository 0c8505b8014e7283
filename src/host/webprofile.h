#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QQuickWebEngineProfile;
class QWebEngineCookieStore;

// The one named, persistent web profile that the main web view and every in-app tab share.
// It keeps cookies, local storage and cache on disk under the user's data and cache
// directories (Qt's default profile keeps nothing), and it names the client in the user agent.
class WebProfile : public QObject
{
    Q_OBJECT

public:
    // Storage under <AppDataLocation>/webengine and cache under <CacheLocation>/webengine.
    explicit WebProfile(QObject *parent = nullptr);
    // Explicit folders (tests).
    WebProfile(const QString &storagePath, const QString &cachePath, QObject *parent = nullptr);

    static QString storageName() { return QStringLiteral("workspace"); }

    // Engine features every process of the client runs with: origin-keyed agent clusters by
    // default, which make a page's document.domain setter inert, so that no frame of another
    // origin can become same-origin with a page of the main view and post as its main frame.
    static QStringList requiredEngineFeatures() { return {QStringLiteral("OriginAgentClusterDefaultEnable")}; }
    // The user's QTWEBENGINE_CHROMIUM_FLAGS with those features added: into the last
    // "--enable-features=" switch when there is one (a second switch would replace it),
    // otherwise as a new one at the end. Nothing of the user's flags is removed.
    static QString chromiumFlagsWithRequiredFeatures(const QString &flags);
    // Applies the above to the environment; must run before the web engine starts.
    static void applyRequiredEngineFeatures();
    static QString defaultStoragePath();
    static QString defaultCachePath();
    // Where an earlier version let the engine keep part of this profile (history, favicons,
    // preferences): <AppDataLocation>/QtWebEngine/<storage name>.
    static QString earlierSplitStoragePath();
    // Moves what an earlier version left in `from` into `to` (the profile's one folder), entry
    // by entry; an entry `to` already has stays where it is. Removes `from` once it is empty.
    // Runs before the profile exists, so the engine reads the moved data as its own.
    static void adoptEarlierStorage(const QString &from, const QString &to);

    QQuickWebEngineProfile *quickProfile() const { return m_profile; }
    QWebEngineCookieStore *cookieStore() const;
    QString userAgent() const;
    // The next main-frame request for this address is fetched from the network: it carries
    // "Cache-Control: no-cache", for which the engine bypasses its cache.
    void bypassCacheOnce(const QUrl &url);

    // Called by the views when a page starts loading: the profile's network context, and
    // with it the cookie store, is up from then on.
    void notePageLoadStarted();

Q_SIGNALS:
    // Once, at the first page load of the profile.
    void networkContextStarted();

private:
    bool m_networkContextStarted = false;
    QQuickWebEngineProfile *m_profile;
    class CacheBypassInterceptor *m_cacheBypass = nullptr;
};
