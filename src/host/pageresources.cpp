/*
 * Keeps one process-wide table from address to MIME type and content function, and answers the web
 * engine's GET requests from it. publish() and requestStarted() build the key with the same
 * helper, so a request ending in "?v=2" finds what was published without a query. A mutex guards
 * the table, which is shared by the handlers of all profiles.
 */
#include "host/pageresources.h"

#include <QBuffer>
#include <QHash>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include <mutex>

namespace {

struct Published
{
    QByteArray mimeType;
    std::function<QByteArray()> content;
};

struct Registry
{
    std::mutex mutex;
    QHash<QString, Published> byAddress;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

// Query and fragment do not name another resource.
QString key(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

} // namespace

namespace PageResources {

QString scheme()
{
    return QStringLiteral("torvane-page");
}

void registerScheme()
{
    // An unknown scheme comes back with an empty name, so the test fails on the first call and
    // makes a repeated one do nothing.
    if (QWebEngineUrlScheme::schemeByName(scheme().toLatin1()).name() == scheme().toLatin1())
        return;
    QWebEngineUrlScheme definition(scheme().toLatin1());
    definition.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    definition.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(definition);
}

QUrl publish(const QString &host, const QString &path, const QByteArray &mimeType, std::function<QByteArray()> content)
{
    QUrl address;
    address.setScheme(scheme());
    address.setHost(host);
    address.setPath(path);
    Registry &published = registry();
    const std::lock_guard lock(published.mutex);
    published.byAddress.insert(key(address), {mimeType, std::move(content)});
    return address;
}

} // namespace PageResources

void PageResourceSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    if (job->requestMethod() != QByteArrayLiteral("GET")) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    Published resource;
    {
        Registry &published = registry();
        const std::lock_guard lock(published.mutex);
        // value() copies the entry, so the content function runs after the lock is released and
        // may itself publish without a deadlock. An unknown address gives an entry whose content
        // is empty.
        resource = published.byAddress.value(key(job->requestUrl()));
    }
    if (!resource.content) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The engine reads the buffer after this method has returned; as a child of the job it lives
    // until the job is deleted.
    auto *body = new QBuffer(job);
    body->setData(resource.content());
    body->open(QIODevice::ReadOnly);
    job->reply(resource.mimeType, body);
}
