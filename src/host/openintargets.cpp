/*
 * Turns one static table of targets into the rows of a list model, and turns a row's raw text back
 * into a call on the browser model. Both directions read the same table, so a key the list hands
 * out is one that openCurrentPage() can resolve. The installed Chrome's name is cached by
 * refresh(); switching the in-app row rebuilds from that cached name without asking the browser
 * again.
 */
#include "host/openintargets.h"

#include "foundation/rawenum.h"
#include "host/desktopbrowsermodel.h"

namespace {

struct TargetRow
{
    OpenInTarget value;
    const char *raw;
    // The Chrome row takes the installed browser's name instead.
    const char *title;
    const char *symbol;
};

constexpr TargetRow kTargets[] = {
    {OpenInTarget::InApp, "inApp", "Kov AI Browser", "safari"},
    {OpenInTarget::DefaultBrowser, "default", "Default browser", "globe"},
    {OpenInTarget::Chrome, "chrome", "", "globe"},
};

} // namespace

namespace OpenInTargets {

std::optional<OpenInTarget> fromRaw(const QString &raw)
{
    return RawEnum::fromRaw(kTargets, raw);
}

QString raw(OpenInTarget target)
{
    return RawEnum::raw(kTargets, target);
}

} // namespace OpenInTargets

OpenInTargetListModel::OpenInTargetListModel(QObject *parent)
    : KeyedListModel({"targetId", "title", "symbol"}, parent)
{
    rebuild();
}

void OpenInTargetListModel::setBrowser(DesktopBrowserModel *browser)
{
    if (m_browser == browser)
        return;
    // The rows stay as they are: Chrome's name is read from the new browser only at the next
    // refresh().
    m_browser = browser;
    Q_EMIT browserChanged();
}

void OpenInTargetListModel::setIncludesInApp(bool includes)
{
    if (m_includesInApp == includes)
        return;
    m_includesInApp = includes;
    rebuild();
    Q_EMIT includesInAppChanged();
}

void OpenInTargetListModel::refresh()
{
    // A browser that was never set or has been destroyed (the QPointer is then null) gives an
    // empty name, which takes the Chrome row out.
    m_chromeName = m_browser ? m_browser->chromeHandOffName() : QString();
    rebuild();
}

void OpenInTargetListModel::openCurrentPage(const QString &targetID)
{
    const auto target = OpenInTargets::fromRaw(targetID);
    if (!m_browser || !target)
        return;
    switch (*target) {
    case OpenInTarget::InApp:
        m_browser->openCurrentInTorvaneBrowser();
        return;
    case OpenInTarget::DefaultBrowser:
        m_browser->openCurrentInSafari();
        return;
    case OpenInTarget::Chrome:
        m_browser->openCurrentInChrome();
        return;
    }
}

void OpenInTargetListModel::rebuild()
{
    // Rows follow the table's order. With m_includesInApp false and no Chrome name, "default" is
    // the one row left.
    QList<Row> rows;
    for (const TargetRow &target : kTargets) {
        if (target.value == OpenInTarget::InApp && !m_includesInApp)
            continue;
        if (target.value == OpenInTarget::Chrome && m_chromeName.isEmpty())
            continue;
        const QString title = target.value == OpenInTarget::Chrome ? m_chromeName : QString::fromUtf8(target.title);
        rows.append(Row{QString::fromUtf8(target.raw),
                        {QString::fromUtf8(target.raw), title, QString::fromUtf8(target.symbol)}});
    }
    KeyedListModel::setRows(rows);
}

#include "moc_openintargets.cpp"
