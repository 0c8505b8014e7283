#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <optional>

class WebViewHandle;

// One in-app browser tab as views see it.
class BrowserTabSnapshot
{
    Q_GADGET
    QML_VALUE_TYPE(browserTabSnapshot)
    Q_PROPERTY(QUuid id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString urlString MEMBER urlString)
    Q_PROPERTY(bool isLoading MEMBER isLoading)

public:
    QUuid id;
    QString title;
    QString urlString;
    bool isLoading = false;

    friend bool operator==(const BrowserTabSnapshot &, const BrowserTabSnapshot &) = default;
};

// One in-app tab: its own web view and what it was asked to show.
class BrowserTabSession
{
public:
    BrowserTabSession(WebViewHandle *webView, const QUrl &requestedURL, const QString &fallbackTitle)
        : webView(webView)
        , requestedURL(requestedURL)
        , fallbackTitle(fallbackTitle)
    { }

    const QUuid id = QUuid::createUuid();
    WebViewHandle *const webView;
    QUrl requestedURL;
    QString fallbackTitle;
    // Present while the tab follows a managed cloud browser run.
    std::optional<QString> managedWorkflowID;

    BrowserTabSnapshot snapshot() const;
};
