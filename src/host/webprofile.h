#pragma once

#include <QObject>
#include <QString>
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
    static QString defaultStoragePath();
    static QString defaultCachePath();

    QQuickWebEngineProfile *quickProfile() const { return m_profile; }
    QWebEngineCookieStore *cookieStore() const;
    QString userAgent() const;
    // The next main-frame request for this address is fetched from the network: it carries
    // "Cache-Control: no-cache", for which the engine bypasses its cache.
    void bypassCacheOnce(const QUrl &url);

private:
    QQuickWebEngineProfile *m_profile;
    class CacheBypassInterceptor *m_cacheBypass = nullptr;
};
