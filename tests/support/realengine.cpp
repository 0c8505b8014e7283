#include "support/realengine.h"

#include <QTest>

#include <memory>
#include <optional>

namespace TestSupport {

RealWebEngine::RealWebEngine(Views when)
    : profile(storage.filePath(QStringLiteral("data")), storage.filePath(QStringLiteral("cache")))
    , views(&profile)
{
    if (when == Views::Now)
        attachQmlEngine();
}

void RealWebEngine::attachQmlEngine()
{
    views.setQmlEngine(&engine);
}

QString evaluate(WebViewHandle *view, const QString &script, int timeoutMs, const QString &noAnswer)
{
    // Shared, so that an answer arriving after the wait has given up writes nowhere stale.
    auto result = std::make_shared<std::optional<QVariant>>();
    view->runJavaScript(script, [result](const QVariant &value) { *result = value; });
    if (!QTest::qWaitFor([result] { return result->has_value(); }, timeoutMs))
        return noAnswer;
    return result->value_or(QVariant()).toString();
}

} // namespace TestSupport
