/*
 * Presents the main window in timer steps: each step looks for the first window that can be the
 * main one, schedules the next attempt if there is none, and otherwise restores, places and
 * activates it. The presenter reaches windows and screens only through the two interfaces, which
 * are implemented here over QWindow and QScreen. The launch sets m_firstFramePending and the first
 * step that finds a window clears it, so the size is fitted at most once per launch.
 */
#include "shell/windowpresenter.h"

#include "foundation/torvanelog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

// Holds the window weakly, since it can be destroyed while a wrapper is still around. After that
// the queries answer false or an empty frame and the commands do nothing.
class QtPresentableWindow final : public PresentableWindow
{
public:
    explicit QtPresentableWindow(QWindow *window)
        : m_window(window)
    { }

    bool canBecomeMain() const override
    {
        if (!m_window || !m_window->isTopLevel() || m_window->transientParent())
            return false;
        const Qt::WindowType type = m_window->type();
        // Compared whole, not as flags: Qt::Popup, Qt::Tool and Qt::ToolTip contain the Qt::Window
        // bit too and would pass a flag test.
        return type == Qt::Window || type == Qt::Dialog;
    }
    bool isVisible() const override { return m_window && m_window->isVisible(); }
    bool isMinimized() const override { return m_window && m_window->windowStates().testFlag(Qt::WindowMinimized); }
    QRect frame() const override { return m_window ? m_window->frameGeometry() : QRect(); }
    void restore() override
    {
        if (!m_window)
            return;
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
        m_window->show();
    }
    void center() override
    {
        if (!m_window)
            return;
        QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        // The outer frame is centred, not the content, so the title bar counts towards the
        // position.
        QRect frame = m_window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        m_window->setFramePosition(frame.topLeft());
    }
    void raiseAndActivate() override
    {
        if (!m_window)
            return;
        // A hidden window cannot come to the front or take focus, so it is shown first.
        m_window->show();
        m_window->raise();
        m_window->requestActivate();
    }
    void fitInto(const QRect &available) override
    {
        if (!m_window || available.isEmpty())
            return;
        const QRect frame = m_window->frameGeometry();
        if (available.contains(frame))
            return;
        // QWindow sizes are content sizes while `available` must hold the whole frame: the margins
        // come off before the size is capped and go back on to work out the position.
        const QMargins decoration = m_window->frameMargins();
        const QSize content = m_window->size().boundedTo(available.size().shrunkBy(decoration)).expandedTo(QSize(1, 1));
        // The minimum is lowered first, or it could hold the window above the new size.
        m_window->setMinimumSize(m_window->minimumSize().boundedTo(content));
        m_window->resize(content);
        const QSize outer = content.grownBy(decoration);
        // right() is the last column inside, hence the + 1. With columns 0 to 1365 available, an
        // outer width of 1000 and a frame at 600, the limit is 366 and the window moves there. The
        // inner qMax keeps the upper bound from falling below the lower one, which qBound
        // requires, when the frame is wider than the area.
        const int x
            = qBound(available.left(), frame.x(), qMax(available.left(), available.right() + 1 - outer.width()));
        const int y
            = qBound(available.top(), frame.y(), qMax(available.top(), available.bottom() + 1 - outer.height()));
        m_window->setFramePosition(QPoint(x, y));
    }

private:
    QPointer<QWindow> m_window;
};

} // namespace

QList<std::shared_ptr<PresentableWindow>> QtWindowEnvironment::windows() const
{
    QList<std::shared_ptr<PresentableWindow>> result;
    const auto topLevels = QGuiApplication::topLevelWindows();
    for (QWindow *window : topLevels)
        result.append(wrap(window));
    return result;
}

QList<QRect> QtWindowEnvironment::screenAvailableGeometries() const
{
    QList<QRect> result;
    const auto screens = QGuiApplication::screens();
    for (const QScreen *screen : screens)
        result.append(screen->availableGeometry());
    return result;
}

bool QtWindowEnvironment::canPlaceWindows() const
{
    // A prefix test, because the platform name can carry a suffix, as in "wayland-egl".
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

std::shared_ptr<PresentableWindow> QtWindowEnvironment::wrap(QWindow *window)
{
    return std::make_shared<QtPresentableWindow>(window);
}

WindowPresenter::WindowPresenter(std::shared_ptr<WindowEnvironment> environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{ }

void WindowPresenter::applicationDidFinishLaunching()
{
    qCInfo(TorvaneLog::lifecycle()) << "Application finished launching";
    m_firstFramePending = true;
    presentMainWindow(0);
}

void WindowPresenter::handleReopen()
{
    qCInfo(TorvaneLog::lifecycle()).noquote()
        << QStringLiteral("Application reopen requested; visibleWindows=%1")
               .arg(hasVisibleWindows() ? QStringLiteral("true") : QStringLiteral("false"));
    presentMainWindow(0);
}

void WindowPresenter::presentMainWindow(int attempt)
{
    // The timer's context is this object: a step whose presenter is gone is dropped.
    QTimer::singleShot(StepIntervalMs, this, [this, attempt] { runStep(attempt); });
}

void WindowPresenter::runStep(int attempt)
{
    std::shared_ptr<PresentableWindow> window;
    // Read afresh in each step, since windows may come and go between attempts; the first match in
    // the list wins.
    const auto windows = m_environment->windows();
    for (const auto &candidate : windows) {
        if (candidate->canBecomeMain()) {
            window = candidate;
            break;
        }
    }

    if (!window) {
        // m_firstFramePending stays set here, so the fit still happens in whichever later step
        // finds the window.
        Q_EMIT stepFinished(attempt, false);
        if (attempt < LastAttempt)
            presentMainWindow(attempt + 1);
        else
            qCCritical(TorvaneLog::windowing()) << "Main window did not become available after bounded retries";
        return;
    }

    if (window->isMinimized()) {
        qCInfo(TorvaneLog::windowing()) << "Restoring minimized main window";
        window->restore();
    }

    // Where the display server places windows, positions are unknown to the client and
    // cannot be changed, so there is nothing to recover.
    if (m_environment->canPlaceWindows()) {
        const QRect frame = window->frame();
        bool onScreen = false;
        const auto screens = m_environment->screenAvailableGeometries();
        for (const QRect &screen : screens) {
            // Any overlap counts as on screen, so a window that is partly outside is not centred.
            if (screen.intersects(frame)) {
                onScreen = true;
                break;
            }
        }
        if (!onScreen) {
            qCCritical(TorvaneLog::windowing()) << "Recovering off-screen main window";
            window->center();
        }
        // Comes after the recovery, because the fit reads the frame again and must see the centred
        // position.
        if (m_firstFramePending)
            fitFirstFrame(*window);
    }
    // Cleared even where windows cannot be placed, so that a later reopen never resizes the
    // window.
    m_firstFramePending = false;

    window->raiseAndActivate();
    qCDebug(TorvaneLog::windowing()) << "Main window is visible and active";
    Q_EMIT stepFinished(attempt, true);
}

void WindowPresenter::fitFirstFrame(PresentableWindow &window)
{
    // The screen that holds most of the window, else the first one.
    const QRect frame = window.frame();
    const auto screens = m_environment->screenAvailableGeometries();
    QRect best;
    // Starting at -1 lets the first screen win even with no overlap, and the strict comparison
    // keeps the earlier screen on a tie.
    qint64 bestArea = -1;
    for (const QRect &screen : screens) {
        const QRect overlap = screen.intersected(frame);
        const qint64 area = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    // With no screens `best` stays empty and the window is left as it is.
    if (!best.isEmpty() && !best.contains(frame))
        window.fitInto(best);
}

bool WindowPresenter::hasVisibleWindows() const
{
    // Looks at windows of every kind, not just those that can become main; the result goes only
    // into the reopen log line.
    const auto windows = m_environment->windows();
    for (const auto &window : windows) {
        if (window->isVisible() && !window->isMinimized())
            return true;
    }
    return false;
}
