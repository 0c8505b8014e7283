/*
 * The view keeps what it is asked in lists and changes only its own fields, while the test drives
 * the other direction by calling the delegate as an engine would. A script callback is either
 * answered on the next turn from scriptResult or held until answerScripts. Without a delegate,
 * load events still update the state but nobody is told.
 */
#include "support/fakewebview.h"

#include <QTimer>

void FakeWebView::load(const QUrl &url)
{
    // Going through the other overload keeps loads and loadOptions the same length, so one index
    // fits both.
    load(url, WebLoadOptions{});
}

void FakeWebView::load(const QUrl &url, const WebLoadOptions &options)
{
    loads.append(url);
    loadOptions.append(options);
    currentUrl = url;
}

void FakeWebView::loadHtml(const QString &html, const QUrl &baseUrl)
{
    htmlLoads.append({html, baseUrl});
    currentUrl = baseUrl;
}

void FakeWebView::runJavaScript(const QString &script, ScriptCallback callback)
{
    scripts.append(script);
    if (scriptObserver)
        scriptObserver(script);
    if (!callback)
        return;
    // The value is copied at the call, and the view is the timer's context, so a view destroyed
    // before the next turn never answers.
    if (scriptResult) {
        QTimer::singleShot(0, this, [callback, value = *scriptResult] { callback(value); });
        return;
    }
    pendingScriptCallbacks.append(std::move(callback));
}

void FakeWebView::runJavaScriptInWorld(const QString &script, int worldId, ScriptCallback callback)
{
    worldScripts.append({worldId, script});
    if (!callback)
        return;
    if (scriptResult) {
        QTimer::singleShot(0, this, [callback, value = *scriptResult] { callback(value); });
        return;
    }
    pendingScriptCallbacks.append(std::move(callback));
}

void FakeWebView::answerScripts(const QVariant &value)
{
    // The list is emptied before any callback runs. A callback that runs another script adds to
    // the fresh list, to wait for the next call, and does not disturb this loop.
    const auto callbacks = std::exchange(pendingScriptCallbacks, {});
    for (const auto &callback : callbacks)
        callback(value);
}

bool FakeWebView::navigate(const QUrl &url, std::optional<bool> mainFrame, WebNavigationType type)
{
    // With no delegate the answer is false, as if the navigation were refused.
    return delegate() && delegate()->decidePolicyForNavigationAction(this, WebNavigationAction{url, mainFrame, type});
}

void FakeWebView::requestNewWindow(const QUrl &url, bool userInitiated)
{
    if (delegate())
        delegate()->createWebViewWith(this, WebNewWindowAction{url, userInitiated});
}

void FakeWebView::finishLoad(const QUrl &url, const std::optional<QString> &title)
{
    currentUrl = url;
    // State is set before the delegate is told, so it reads the finished page. Leaving out the
    // title clears an earlier one.
    currentTitle = title;
    loading = false;
    if (delegate())
        delegate()->didFinishNavigation(this);
}

void FakeWebView::failLoad(const WebLoadError &error, bool provisional)
{
    // The URL and title stay as they were.
    loading = false;
    if (delegate())
        delegate()->didFailNavigation(this, error, provisional);
}

WebViewHandle *FakeWebViewFactory::makeMainWebView(QObject *parent)
{
    mainView = new FakeWebView(true, parent);
    return mainView;
}

WebViewHandle *FakeWebViewFactory::makeBrowserWebView(QObject *parent)
{
    auto *view = new FakeWebView(false, parent);
    browserViews.append(view);
    return view;
}
