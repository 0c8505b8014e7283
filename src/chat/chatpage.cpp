#include "chat/chatpage.h"

#include "foundation/torvanelog.h"
#include "foundation/torvanetheme.h"
#include "host/javascript.h"
#include "host/themeinjection.h"
#include "host/torvaneroute.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <future>
#include <memory>
#include <mutex>
#include <utility>

namespace ChatPage {

const QStringList &scriptFiles()
{
    static const QStringList files{QStringLiteral("eventstream.js"), QStringLiteral("markdown.js"),
                                   QStringLiteral("mentions.js"), QStringLiteral("desktopactions.js"), QStringLiteral("packscope.js"),
                                   QStringLiteral("renderrules.js"), QStringLiteral("pagestate.js"), QStringLiteral("renderer.js"),
                                   QStringLiteral("runfollower.js"), QStringLiteral("composer.js"), QStringLiteral("packmode.js"),
                                   QStringLiteral("chat.js")};
    return files;
}

QString resource(const QString &name)
{
    QFile file(QStringLiteral(":/Kov/chat/page/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(TorvaneLog::navigation()) << "Missing chat page resource" << name;
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

QStringList logoSlugs()
{
    QStringList slugs;
    const QStringList lines = resource(QStringLiteral("connector-logos.txt")).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString slug = line.trimmed();
        if (!slug.isEmpty() && !slug.startsWith(QLatin1Char('#')))
            slugs.append(slug);
    }
    return slugs;
}

namespace {

QString assemble()
{
    QString page = resource(QStringLiteral("chat.html"));
    page.replace(QStringLiteral("/*__CHAT_STYLES__*/"), resource(QStringLiteral("chat.css")));

    QString script = ThemeInjection::desktopThemeApplicationScript(TorvaneTheme::WashiStudio);
    script += QStringLiteral("\nwindow.torvaneConnectorLogoSlugs = ")
        + QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(logoSlugs())).toJson(QJsonDocument::Compact))
        + QStringLiteral(";\nwindow.torvaneProductAgentPage = ")
        + javaScriptLiteral(WorkspaceAddresses::productionAgentPage().toString(QUrl::FullyEncoded)) + QStringLiteral(";\n");
    for (const QString &name : scriptFiles())
        script += resource(name) + QLatin1Char('\n');
    // Nothing inside may end the script element early.
    script.replace(QStringLiteral("</"), QStringLiteral("<\\/"));
    page.replace(QStringLiteral("<!--__CHAT_SCRIPT__-->"), QStringLiteral("<script>\n") + script + QStringLiteral("</script>"));
    return page;
}

// The page assembled on a worker ahead of the load that needs it; the first html() takes it.
struct AheadCopy
{
    std::mutex mutex;
    std::shared_future<QString> page;
};

AheadCopy &aheadCopy()
{
    static AheadCopy copy;
    return copy;
}

} // namespace

void assembleAhead()
{
    AheadCopy &ahead = aheadCopy();
    const std::lock_guard lock(ahead.mutex);
    if (ahead.page.valid())
        return;
    auto promise = std::make_shared<std::promise<QString>>();
    ahead.page = promise->get_future().share();
    QThreadPool::globalInstance()->start([promise] { promise->set_value(assemble()); });
}

void dropAhead()
{
    AheadCopy &ahead = aheadCopy();
    const std::lock_guard lock(ahead.mutex);
    ahead.page = {};
}

QString html()
{
    std::shared_future<QString> ahead;
    {
        AheadCopy &copy = aheadCopy();
        const std::lock_guard lock(copy.mutex);
        ahead = std::exchange(copy.page, {});
    }
    return ahead.valid() ? ahead.get() : assemble();
}

int cornerClearance(const QRectF &page, const QRectF &obstacle)
{
    // Room between the composer's last control and the obstacle.
    constexpr qreal gap = 10;
    if (page.isEmpty() || obstacle.isEmpty() || !page.intersects(obstacle))
        return 0;
    const qreal clearance = std::ceil(page.right() - obstacle.left() + gap);
    return int(std::clamp(clearance, qreal(0), std::floor(page.width() / 2)));
}

QString cornerClearanceHook()
{
    return QStringLiteral("torvaneDesktopSetCornerClearance");
}

QString cornerClearanceScript(int pixels)
{
    return QStringLiteral("(function() {\nif (typeof window.torvaneDesktopSetCornerClearance !== \"function\") return \"missing\";\n"
                          "window.torvaneDesktopSetCornerClearance(%1);\nreturn \"called\";\n})();")
        .arg(std::max(pixels, 0));
}

} // namespace ChatPage
