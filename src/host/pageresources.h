#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include <functional>

// Scripts of the pages the client writes itself (the chat page), served to those pages from
// the client. A page the engine loads from text travels as one data: address that the engine
// copies many times over on the main thread before the page starts (about 60 ms for the chat
// page's 300 KB address at launch, against 3 ms for the same page without its script); a
// script the page fetches costs one read. What is served is the client's own code, the same
// for every account, so any page of the profile may have it; nothing else is served.
namespace PageResources {

QString scheme();
// Makes the scheme known to the engine as a secure one (an https page may run its scripts).
// Before the engine starts.
void registerScheme();
// Serves what `content` returns, as `mimeType`, at torvane-page://<host><path> to every
// profile, from now on; returns that address. `content` runs on the main thread at each
// request. Publishing an address again replaces what it serves.
QUrl publish(const QString &host, const QString &path, const QByteArray &mimeType, std::function<QByteArray()> content);

} // namespace PageResources

// Installed on each profile: answers a GET for a published address with its content, and
// anything else with "not found" (or "denied" for another method).
class PageResourceSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT

public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob *job) override;
};
