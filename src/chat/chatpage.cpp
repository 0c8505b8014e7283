/*
 * Builds the chat page in two parts: html() fills the template with the styles and a script
 * element, and script() supplies the bytes which that element loads. scriptAddress() joins the two
 * by publishing script() as a function, so the bytes need not exist when the address is made. The
 * assembled script sits in one mutex-guarded future shared by assembleAhead(), script() and
 * dropAhead(), which may be called in any order. The corner clearance functions stand apart and
 * depend only on their arguments.
 */
#include "chat/chatpage.h"

#include "foundation/torvanelog.h"
#include "foundation/torvanetheme.h"
#include "host/javascript.h"
#include "host/pageresources.h"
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

namespace ChatPage {

const QStringList &scriptFiles()
{
    static const QStringList files{
        QStringLiteral("eventstream.js"),    QStringLiteral("markdown.js"),  QStringLiteral("mentions.js"),
        QStringLiteral("desktopactions.js"), QStringLiteral("packscope.js"), QStringLiteral("renderrules.js"),
        QStringLiteral("pagestate.js"),      QStringLiteral("renderer.js"),  QStringLiteral("runfollower.js"),
        QStringLiteral("composer.js"),       QStringLiteral("packmode.js"),  QStringLiteral("chat.js")};
    return files;
}

QString resource(const QString &name)
{
    QFile file(QStringLiteral(":/Kov/chat/page/") + name);
    // A missing file is logged and read as empty text, so the page is still put together without
    // that part.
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
        // Of the lines "# logos", "" and " github ", only "github" is kept.
        if (!slug.isEmpty() && !slug.startsWith(QLatin1Char('#')))
            slugs.append(slug);
    }
    return slugs;
}

namespace {

QString assembleScript()
{
    QString script = ThemeInjection::desktopThemeApplicationScript(TorvaneTheme::WashiStudio);
    // These globals come before the page's files, so they are set by the time those files run.
    script += QStringLiteral("\nwindow.torvaneConnectorLogoSlugs = ")
        + QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(logoSlugs())).toJson(QJsonDocument::Compact))
        + QStringLiteral(";\nwindow.torvaneProductAgentPage = ")
        + javaScriptLiteral(WorkspaceAddresses::productionAgentPage().toString(QUrl::FullyEncoded))
        + QStringLiteral(";\n");
    // The line feed keeps a file that ends in a line comment from swallowing the next file's first
    // line.
    for (const QString &name : scriptFiles())
        script += resource(name) + QLatin1Char('\n');
    return script;
}

// The script, once assembled (or while a worker assembles it).
struct ScriptCopy
{
    std::mutex mutex;
    // An invalid future means that nothing has been started. A shared one can be read by several
    // callers, each through its own copy.
    std::shared_future<QByteArray> script;
};

ScriptCopy &scriptCopy()
{
    static ScriptCopy copy;
    return copy;
}

} // namespace

QUrl scriptAddress()
{
    static const QUrl address = PageResources::publish(QStringLiteral("chat"), QStringLiteral("/page.js"),
                                                       QByteArrayLiteral("text/javascript;charset=utf-8"), &script);
    return address;
}

QString html()
{
    QString page = resource(QStringLiteral("chat.html"));
    page.replace(QStringLiteral("/*__CHAT_STYLES__*/"), resource(QStringLiteral("chat.css")));
    page.replace(QStringLiteral("<!--__CHAT_SCRIPT__-->"),
                 QStringLiteral("<script src=\"%1\"></script>").arg(scriptAddress().toString(QUrl::FullyEncoded)));
    return page;
}

void assembleAhead()
{
    ScriptCopy &copy = scriptCopy();
    const std::lock_guard lock(copy.mutex);
    if (copy.script.valid())
        return;
    // The lambda needs a copyable capture to fit a std::function, and a promise can only be moved.
    // The shared pointer also keeps it alive if dropAhead() runs before the worker ends.
    auto promise = std::make_shared<std::promise<QByteArray>>();
    copy.script = promise->get_future().share();
    QThreadPool::globalInstance()->start([promise] { promise->set_value(assembleScript().toUtf8()); });
}

void dropAhead()
{
    ScriptCopy &copy = scriptCopy();
    const std::lock_guard lock(copy.mutex);
    // Callers already waiting in script() hold their own copy of the future and still get their
    // bytes.
    copy.script = {};
}

QByteArray script()
{
    std::shared_future<QByteArray> kept;
    {
        ScriptCopy &copy = scriptCopy();
        const std::lock_guard lock(copy.mutex);
        // Assembling under the lock makes a second caller wait and then find this copy. The mutex
        // is not recursive, so assembleScript() must never call back into script() or
        // assembleAhead().
        if (!copy.script.valid()) {
            std::promise<QByteArray> assembled;
            assembled.set_value(assembleScript().toUtf8());
            copy.script = assembled.get_future().share();
        }
        kept = copy.script;
    }
    // Waiting happens outside the lock, so a running worker does not block assembleAhead() or
    // dropAhead().
    return kept.get();
}

int cornerClearance(const QRectF &page, const QRectF &obstacle)
{
    // Room between the composer's last control and the obstacle.
    constexpr qreal gap = 10;
    if (page.isEmpty() || obstacle.isEmpty() || !page.intersects(obstacle))
        return 0;
    // With a page from 0 to 1000 and an obstacle starting at 900, this gives 1000 - 900 + 10 =
    // 110. An obstacle starting at 300 gives 710, which the next line cuts to 500.
    const qreal clearance = std::ceil(page.right() - obstacle.left() + gap);
    return int(std::clamp(clearance, qreal(0), std::floor(page.width() / 2)));
}

QString cornerClearanceHook()
{
    return QStringLiteral("torvaneDesktopSetCornerClearance");
}

QString cornerClearanceScript(int pixels)
{
    // The hook name here must match cornerClearanceHook(), and "missing" is the result on which
    // ChatPageHooks::runWhenReady() keeps the script for later.
    return QStringLiteral("(function() {\nif (typeof window.torvaneDesktopSetCornerClearance !== \"function\") return "
                          "\"missing\";\n"
                          "window.torvaneDesktopSetCornerClearance(%1);\nreturn \"called\";\n})();")
        .arg(std::max(pixels, 0));
}

} // namespace ChatPage
