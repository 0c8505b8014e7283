#pragma once

#include "host/webviewhandle.h"

#include <QList>
#include <QUrl>

#include <functional>

// A web view that loads nothing: it records what the model asks of it and lets a test play
// the engine's part (navigation questions, load events, script answers).
class FakeWebView : public WebViewHandle
{
    Q_OBJECT

public:
    explicit FakeWebView(bool isMain, QObject *parent = nullptr)
        : WebViewHandle(parent)
        , isMain(isMain)
    { }

    const bool isMain;

    // State the test sets; loads set the URL like a real view does.
    QUrl currentUrl;
    std::optional<QString> currentTitle;
    bool loading = false;
    bool back = false;
    bool forward = false;
    // Whether the view is placed where the person sees it.
    bool shown = true;

    // What the model asked.
    QList<QUrl> loads;
    // The options of each load, in order (plain loads have none).
    QList<WebLoadOptions> loadOptions;
    QList<std::pair<QString, QUrl>> htmlLoads;
    QStringList scripts;
    QList<std::pair<int, QString>> worldScripts;
    // Also told of every script; it may outlive the view (teardown tests).
    std::function<void(const QString &script)> scriptObserver;
    QList<WebUserScript> userScripts;
    int backCalls = 0;
    int forwardCalls = 0;
    int reloadCalls = 0;
    int warmUps = 0;
    int discards = 0;
    int coolDowns = 0;
    int forgets = 0;
    QColor backgroundColor;
    // When set, every script with a callback is answered with this value on the next turn.
    std::optional<QVariant> scriptResult;
    QList<ScriptCallback> pendingScriptCallbacks;

    QUrl url() const override { return currentUrl; }
    std::optional<QString> title() const override { return currentTitle; }
    bool isLoading() const override { return loading; }
    bool canGoBack() const override { return back; }
    bool canGoForward() const override { return forward; }
    bool isShown() const override { return shown; }

    void load(const QUrl &url) override;
    void load(const QUrl &url, const WebLoadOptions &options) override;
    void loadHtml(const QString &html, const QUrl &baseUrl) override;
    void runJavaScript(const QString &script, ScriptCallback callback = {}) override;
    // Recorded in worldScripts with their world, and answered like the page's own scripts.
    void runJavaScriptInWorld(const QString &script, int worldId, ScriptCallback callback) override;
    void goBack() override { ++backCalls; }
    void goForward() override { ++forwardCalls; }
    void reload() override { ++reloadCalls; }
    void warmUp() override { ++warmUps; }
    void discardUnshownPage() override { ++discards; }
    void coolDown() override { ++coolDowns; }
    void forgetUnshownPage() override
    {
        ++forgets;
        currentUrl = QUrl();
        loading = false;
    }
    void stop() override { loading = false; }
    void setBackgroundColor(const QColor &color) override { backgroundColor = color; }
    void addUserScript(const WebUserScript &script) override { userScripts.append(script); }

    // The engine's part.
    bool navigate(const QUrl &url, std::optional<bool> mainFrame = true,
                  WebNavigationType type = WebNavigationType::linkClicked);
    void requestNewWindow(const QUrl &url, bool userInitiated = true);
    void finishLoad(const QUrl &url, const std::optional<QString> &title = std::nullopt);
    void failLoad(const WebLoadError &error, bool provisional = true);
    // Answers every waiting script callback with the value.
    void answerScripts(const QVariant &value);
};

class FakeWebViewFactory : public WebViewFactory
{
public:
    WebViewHandle *makeMainWebView(QObject *parent) override;
    WebViewHandle *makeBrowserWebView(QObject *parent) override;
    QWebEngineCookieStore *cookieStore() const override { return nullptr; }
    void setQmlEngine(QQmlEngine *) override { }
    QQuickItem *itemFor(WebViewHandle *) override { return nullptr; }

    FakeWebView *mainView = nullptr;
    QList<FakeWebView *> browserViews;
};
