#include "packs/storedpackcachepurger.h"

#include "foundation/torvanelog.h"
#include "host/webprofile.h"

#include <QQmlEngine>

namespace {

// Walks the origin's local storage from the end, so that removals do not shift the keys
// still to be read.
const char walk[] = "var storage = window.localStorage;"
                    "for (var index = storage.length - 1; index >= 0; index -= 1) {"
                    "var key = storage.key(index);"
                    "if (key && (key.indexOf(\"torvane.pack.thread.\") === 0"
                    " || key.indexOf(\"torvane.pack.conversation.\") === 0"
                    " || key.indexOf(\"torvane.direct.conversation.\") === 0)) { storage.removeItem(key); }"
                    "}";

} // namespace

StoredPackCachePurger::StoredPackCachePurger(ViewMaker makeView, QObject *parent)
    : QObject(parent)
    , m_makeView(std::move(makeView))
{
    m_timeLimit.setSingleShot(true);
    m_timeLimit.setInterval(purgeTimeLimitMs);
    connect(&m_timeLimit, &QTimer::timeout, this, [this] {
        qCWarning(TorvaneLog::browser()) << "Stored pack conversations: the purge page did not answer";
        finish(false);
    });
}

StoredPackCachePurger::~StoredPackCachePurger()
{
    if (m_webView)
        m_webView->setDelegate(nullptr);
    delete m_webView.data();
    // Views made on the purge's own engine go before it: their items belong to it.
    for (QQmlEngine *engine : findChildren<QQmlEngine *>(QString(), Qt::FindDirectChildrenOnly))
        qDeleteAll(engine->findChildren<WebViewHandle *>(QString(), Qt::FindDirectChildrenOnly));
}

QString StoredPackCachePurger::purgeDocument()
{
    return QStringLiteral("<!DOCTYPE html><meta charset=\"utf-8\"><script>try {") + QString::fromUtf8(walk)
        + QStringLiteral("} catch (error) {}</script>");
}

QString StoredPackCachePurger::purgeScript()
{
    // The page's own script cannot report back, so the walk runs once more here and answers
    // with a text that an error (no value) can never be mistaken for.
    return QStringLiteral("(function() {\n  try {\n    ") + QString::fromUtf8(walk)
        + QStringLiteral("\n    for (var i = 0; i < storage.length; i += 1) {\n"
                         "      var left = storage.key(i);\n"
                         "      if (left && (left.indexOf(\"torvane.pack.thread.\") === 0"
                         " || left.indexOf(\"torvane.pack.conversation.\") === 0"
                         " || left.indexOf(\"torvane.direct.conversation.\") === 0)) { return \"failed\"; }\n"
                         "    }\n    return \"purged\";\n  } catch (error) {\n    return \"failed\";\n  }\n})();");
}

void StoredPackCachePurger::purge(const QUrl &baseURL, std::function<void(bool purged)> completion)
{
    if (m_webView) {
        m_webView->setDelegate(nullptr);
        m_webView->deleteLater();
    }
    m_completion = std::move(completion);
    m_webView = m_makeView ? m_makeView(this) : nullptr;
    if (!m_webView) {
        QTimer::singleShot(0, this, [this] { finish(false); });
        return;
    }
    m_webView->setDelegate(this);
    m_loadExpected = true;
    m_timeLimit.start();
    m_webView->loadHtml(purgeDocument(), baseURL);
}

void StoredPackCachePurger::finish(bool purged)
{
    m_timeLimit.stop();
    if (m_webView) {
        m_webView->setDelegate(nullptr);
        m_webView->deleteLater();
        m_webView.clear();
    }
    if (auto completion = std::exchange(m_completion, {}))
        completion(purged);
}

bool StoredPackCachePurger::decidePolicyForNavigationAction(WebViewHandle *webView, const WebNavigationAction &action)
{
    // Only the purge document itself may load; the page has no reason to go anywhere.
    if (webView != m_webView || !m_loadExpected || action.targetFrameIsMainFrame != true)
        return false;
    m_loadExpected = false;
    return true;
}

void StoredPackCachePurger::didFinishNavigation(WebViewHandle *webView)
{
    if (webView != m_webView)
        return;
    QPointer<StoredPackCachePurger> self(this);
    webView->runJavaScript(purgeScript(), [self](const QVariant &result) {
        if (!self)
            return;
        const bool purged = result.typeId() == QMetaType::QString && result.toString() == QLatin1String("purged");
        if (!purged)
            qCWarning(TorvaneLog::browser()) << "Stored pack conversations could not be removed";
        self->finish(purged);
    });
}

void StoredPackCachePurger::didFailNavigation(WebViewHandle *webView, const WebLoadError &, bool)
{
    if (webView == m_webView)
        finish(false);
}

std::function<QObject *(const QUrl &, std::function<void(bool)>)> StoredPackCachePurger::starter(WebProfile *profile)
{
    QPointer<WebProfile> shared(profile);
    return [shared](const QUrl &baseURL, std::function<void(bool)> completion) -> QObject * {
        if (!shared)
            return nullptr;
        // The hidden page needs a QML engine of its own: the window's engine hands itself to
        // the host's views only once a web view is shown, and a sign-out may come before.
        auto *purger = new StoredPackCachePurger([shared](QObject *owner) -> WebViewHandle * {
            if (!shared)
                return nullptr;
            auto *engine = owner->findChild<QQmlEngine *>(QString(), Qt::FindDirectChildrenOnly);
            if (!engine)
                engine = new QQmlEngine(owner);
            auto *view = new WebEngineViewHandle(WebEngineViewHandle::Role::browserTab, shared, engine);
            if (!view->materialize(engine)) {
                delete view;
                return nullptr;
            }
            return view;
        });
        purger->purge(baseURL, std::move(completion));
        return purger;
    };
}
