#pragma once

#include "host/webviewhandle.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQuickWebEngineProfile;
class DesktopBrowserModel;

// Keeps one live-view web view on the address it is given and inside the addresses a live
// view may show. It remembers what it asked the view to load, so the monitor's redraws never
// reload the page.
class LiveViewCoordinator : public QObject, public WebViewDelegate
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds loadTimeout{30000};

    // browserbaseDomain: the provider's live-view domain the view accepts pages of.
    LiveViewCoordinator(WebViewHandle *view, const std::optional<QUrl> &browserRunnerBase,
                        const QString &browserbaseDomain, QObject *parent = nullptr);
    ~LiveViewCoordinator() override;

    // Loads, keeps or blanks the page to match url; the base is taken first.
    void update(const std::optional<QUrl> &url, const std::optional<QUrl> &browserRunnerBase);
    // Stops the view and lets it go.
    void dismantle();
    const std::optional<QUrl> &loadedURL() const { return m_loadedURL; }
    const std::optional<QUrl> &browserRunnerBase() const { return m_browserRunnerBase; }
    void setBrowserbaseDomain(const QString &domain) { m_browserbaseDomain = domain; }
    // The navigation rule on its own: the blank page, or an address a live view may show.
    static bool allowsNavigation(const QUrl &url, const std::optional<QUrl> &browserRunnerBase,
                                 const QString &browserbaseDomain);

    bool decidePolicyForNavigationAction(WebViewHandle *webView, const WebNavigationAction &action) override;
    void createWebViewWith(WebViewHandle *, const WebNewWindowAction &) override { }
    void didStartProvisionalNavigation(WebViewHandle *) override { }
    void didCommitNavigation(WebViewHandle *) override { }
    void didFinishNavigation(WebViewHandle *) override { }
    void didFailNavigation(WebViewHandle *, const WebLoadError &, bool) override { }
    void requestMediaCapturePermission(WebViewHandle *, const QUrl &, WebMediaCaptureType,
                                       std::function<void(bool)> decisionHandler) override
    {
        decisionHandler(false);
    }

private:
    QPointer<WebViewHandle> m_view;
    std::optional<QUrl> m_loadedURL;
    std::optional<QUrl> m_browserRunnerBase;
    QString m_browserbaseDomain;
};

// Beneath the navigation rule, every request of a live view's profile: frames only to
// addresses a live view may show, everything else only to the view's own origin (for a
// provider live view, secure hosts of the provider's domain), and the page load asks not
// to be stored.
class LiveViewRequestInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void setRules(const std::optional<QUrl> &pageURL, const std::optional<QUrl> &browserRunnerBase,
                  const QString &browserbaseDomain);
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    enum class Kind { page, frame, subresource };
    // The rule as a function, for tests.
    static bool allows(Kind kind, const QUrl &url, const std::optional<QUrl> &pageURL,
                       const std::optional<QUrl> &browserRunnerBase, const QString &browserbaseDomain);

private:
    mutable QMutex m_mutex;
    std::optional<QUrl> m_pageURL;
    std::optional<QUrl> m_browserRunnerBase;
    QString m_browserbaseDomain;
};

// The web engine item of one live view, behind the handle the coordinator drives.
class LiveViewItemHandle final : public WebViewHandle
{
    Q_OBJECT

public:
    explicit LiveViewItemHandle(QObject *parent = nullptr)
        : WebViewHandle(parent)
    { }
    void setItem(QQuickItem *item);

    QUrl url() const override;
    std::optional<QString> title() const override;
    bool isLoading() const override;
    bool canGoBack() const override { return false; }
    bool canGoForward() const override { return false; }
    void load(const QUrl &url) override;
    void load(const QUrl &url, const WebLoadOptions &options) override;
    void loadHtml(const QString &html, const QUrl &baseUrl) override;
    // A live view runs no script of ours and has no history or user scripts.
    void runJavaScript(const QString &, ScriptCallback) override { }
    void goBack() override { }
    void goForward() override { }
    void reload() override { }
    void stop() override;
    void setBackgroundColor(const QColor &) override { }
    void addUserScript(const WebUserScript &) override { }
    // The load has ended (the item reports it).
    void loadEnded();

private:
    QPointer<QQuickItem> m_item;
    QTimer *m_timeout = nullptr;
};

// What the live view's QML needs: a profile of its own (off the record, no cache, with the
// request interceptor, downloads cancelled), the coordinator over its web view, and the
// navigation answers. One per view; a new kind of live view gets a new view and controller.
class LiveViewController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QObject *profile READ profileObject CONSTANT)
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(QUrl liveViewURL READ liveViewURL WRITE setLiveViewURL NOTIFY inputsChanged)
    Q_PROPERTY(QUrl browserRunnerBase READ browserRunnerBase WRITE setBrowserRunnerBase NOTIFY inputsChanged)
    Q_PROPERTY(QUrl loadedURL READ loadedURLValue NOTIFY loadedURLChanged)
    Q_PROPERTY(int loadCount READ loadCount NOTIFY loadedURLChanged)
    Q_PROPERTY(int cancelledDownloads READ cancelledDownloads NOTIFY cancelledDownloadsChanged)
    Q_PROPERTY(DesktopBrowserModel *browser READ browser WRITE setBrowser NOTIFY inputsChanged)
    // The provider's live-view domain; the build's unless set.
    Q_PROPERTY(QString liveViewDomain READ liveViewDomain WRITE setLiveViewDomain NOTIFY inputsChanged)

public:
    explicit LiveViewController(QObject *parent = nullptr);
    ~LiveViewController() override;

    // The model whose session cookie a browser-runner view carries.
    DesktopBrowserModel *browser() const;
    void setBrowser(DesktopBrowserModel *browser);

    QObject *profileObject() const;
    QQuickWebEngineProfile *profile() const { return m_profile; }
    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);
    QUrl liveViewURL() const { return m_liveViewURL; }
    void setLiveViewURL(const QUrl &url);
    QUrl browserRunnerBase() const { return m_browserRunnerBase; }
    void setBrowserRunnerBase(const QUrl &base);
    QString liveViewDomain() const { return m_liveViewDomain; }
    void setLiveViewDomain(const QString &domain);
    QUrl loadedURLValue() const;
    int loadCount() const { return m_loadCount; }
    int cancelledDownloads() const { return m_cancelledDownloads; }

    // Answers of the view's QML.
    Q_INVOKABLE bool allowsNavigation(const QUrl &url, bool hasTargetFrame) const;
    Q_INVOKABLE void loadEnded();
    // The view's QML cancels every download of the profile and says so here.
    Q_INVOKABLE void downloadCancelled();

Q_SIGNALS:
    void viewChanged();
    void inputsChanged();
    void loadedURLChanged();
    void cancelledDownloadsChanged();

private:
    void apply();
    // Gives the runner page's origin the account's session cookie as the mirror holds it now
    // (or takes it away when the mirror has none): at each load, and whenever the session
    // cookie rotates or the account changes while the view lives.
    void seedSessionCookie(const QUrl &page);
    void reseedSessionCookie();

    QQuickWebEngineProfile *m_profile = nullptr;
    LiveViewRequestInterceptor *m_interceptor = nullptr;
    LiveViewItemHandle *m_handle = nullptr;
    LiveViewCoordinator *m_coordinator = nullptr;
    QPointer<QQuickItem> m_view;
    QPointer<DesktopBrowserModel> m_browser;
    QUrl m_liveViewURL;
    QUrl m_browserRunnerBase;
    QString m_liveViewDomain;
    int m_loadCount = 0;
    int m_cancelledDownloads = 0;
    // The session cookie this view's profile holds, for which origin.
    struct SeededCookie
    {
        QUrl origin;
        QByteArray value;
    };
    std::optional<SeededCookie> m_seededCookie;
    QList<QMetaObject::Connection> m_browserConnections;
};
