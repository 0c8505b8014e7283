/*
 * Sets up a web engine profile whose data lives on disk, and prepares the engine flags in the
 * process environment. The constructor fixes the folders, identity and policies, then attaches a
 * request interceptor and a scheme handler, both children of the WebProfile. Later,
 * bypassCacheOnce queues an address that the interceptor uses up when the matching request passes,
 * and the first notePageLoadStarted announces the network context. The flag functions need no
 * instance and have to run before the engine reads its environment.
 */
#include "host/webprofile.h"

#include "host/browseruseragent.h"
#include "host/pageresources.h"

#include "foundation/torvanelog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickWebEngineProfile>
#include <QStandardPaths>
#include <QWebEngineUrlRequestInterceptor>

// Adds "Cache-Control: no-cache" to the one main-frame request of each address it was given.
// Qt calls it on the GUI thread.
class CacheBypassInterceptor : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void expect(const QUrl &url)
    {
        // Requests never carry the fragment.
        m_expected.append(url.adjusted(QUrl::RemoveFragment));
        // Loads that never reached the network must not pile up.
        while (m_expected.size() > 32)
            m_expected.removeFirst();
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (m_expected.isEmpty() || info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
            return;
        // Both sides drop the fragment, so a load of page#a matches the request for page; the rest
        // of the address must be equal.
        const qsizetype index = m_expected.indexOf(info.requestUrl().adjusted(QUrl::RemoveFragment));
        if (index < 0)
            return;
        // Removes one entry only: an address queued twice marks two requests, and a later ordinary
        // load uses the cache again.
        m_expected.removeAt(index);
        info.setHttpHeader("Cache-Control", "no-cache");
    }

private:
    // Oldest first, duplicates kept, at most 32 entries.
    QList<QUrl> m_expected;
};

#include <utility>

WebProfile::WebProfile(QObject *parent)
    : WebProfile(defaultStoragePath(), defaultCachePath(), parent)
{ }

WebProfile::WebProfile(const QString &storagePath, const QString &cachePath, QObject *parent)
    : QObject(parent)
    , m_profile(new QQuickWebEngineProfile(this))
{
    // Only the default folder takes over earlier data, so a profile with explicit folders leaves
    // the user's files alone. The move comes before the profile is given its folder and name.
    if (storagePath == defaultStoragePath())
        adoptEarlierStorage(earlierSplitStoragePath(), storagePath);
    QDir().mkpath(storagePath);
    QDir().mkpath(cachePath);
    // The paths come first: the engine sets up the parts of a persistent profile (history,
    // favicons, preferences) in whatever folder it knows when the name makes it persistent,
    // and would keep them under a folder derived from the name, apart from the rest.
    m_profile->setPersistentStoragePath(storagePath);
    m_profile->setCachePath(cachePath);
    m_profile->setStorageName(storageName());
    m_profile->setOffTheRecord(false);
    m_profile->setHttpCacheType(QQuickWebEngineProfile::DiskHttpCache);
    m_profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::AllowPersistentCookies);
    // Appends to the engine's own user agent instead of replacing it.
    m_profile->setHttpUserAgent(m_profile->httpUserAgent() + QLatin1Char(' ')
                                + BrowserUserAgentPolicy::safariCompatibleApplicationName());
    // Downloads are refused: the engine cancels every download request nobody accepts.
    m_cacheBypass = new CacheBypassInterceptor(this);
    m_profile->setUrlRequestInterceptor(m_cacheBypass);
    m_profile->installUrlSchemeHandler(PageResources::scheme().toLatin1(), new PageResourceSchemeHandler(this));
}

// Call it before starting the load. The views share this profile, so whichever requests the
// address first uses up the entry.
void WebProfile::bypassCacheOnce(const QUrl &url)
{
    m_cacheBypass->expect(url);
}

QString WebProfile::defaultStoragePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/webengine");
}

QString WebProfile::earlierSplitStoragePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/QtWebEngine/")
        + storageName();
}

void WebProfile::adoptEarlierStorage(const QString &from, const QString &to)
{
    QDir earlier(from);
    // An empty path has to be caught first, because QDir treats it as the current directory, which
    // exists.
    if (from.isEmpty() || !earlier.exists())
        return;
    QDir().mkpath(to);
    const QDir target(to);
    // Hidden and system entries are listed too; left behind, they would keep the old folder from
    // being removed.
    const QStringList entries
        = earlier.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        // A folder present on both sides is skipped whole, not merged.
        if (QFileInfo::exists(target.filePath(entry)))
            continue;
        if (!earlier.rename(entry, target.filePath(entry)))
            qCWarning(TorvaneLog::browser()).noquote() << "Could not move an earlier web profile entry" << entry;
    }
    // Only an empty folder goes: whatever could not move stays where it was.
    if (earlier.rmdir(from)) {
        // The parent goes too, but rmdir fails harmlessly if it still holds anything else.
        QDir parent(from);
        if (parent.cdUp())
            parent.rmdir(parent.absolutePath());
    }
}

QString WebProfile::defaultCachePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/webengine");
}

QWebEngineCookieStore *WebProfile::cookieStore() const
{
    return m_profile->cookieStore();
}

QString WebProfile::userAgent() const
{
    return m_profile->httpUserAgent();
}

void WebProfile::notePageLoadStarted()
{
    // The flag is set before the signal goes out, so a slot that calls back in here cannot emit it
    // twice.
    if (std::exchange(m_networkContextStarted, true))
        return;
    Q_EMIT networkContextStarted();
}

// With F as the required feature, "--x --enable-features=A,B" becomes "--x
// --enable-features=A,B,F", and an empty string becomes "--enable-features=F".
QString WebProfile::chromiumFlagsWithRequiredFeatures(const QString &flags)
{
    static const QLatin1String enableSwitch("--enable-features=");
    QStringList words = flags.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    qsizetype last = -1;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words.at(i).startsWith(enableSwitch))
            last = i;
    }
    if (last < 0) {
        words.append(enableSwitch + requiredEngineFeatures().join(QLatin1Char(',')));
        return words.join(QLatin1Char(' '));
    }
    QStringList features = words.at(last).mid(enableSwitch.size()).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &feature : requiredEngineFeatures()) {
        // Exact comparison keeps a repeated run from adding the feature again.
        if (!features.contains(feature))
            features.append(feature);
    }
    words[last] = enableSwitch + features.join(QLatin1Char(','));
    return words.join(QLatin1Char(' '));
}

void WebProfile::applyRequiredEngineFeatures()
{
    // An unset variable reads as an empty string, which yields just the new switch.
    const QString flags = chromiumFlagsWithRequiredFeatures(qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS"));
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.toLocal8Bit());
}

#include "moc_webprofile.cpp"
