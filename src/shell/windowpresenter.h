#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <memory>

class QWindow;

// One top-level window as the presenter sees it. The real one wraps a QWindow; tests use fakes.
class PresentableWindow
{
public:
    virtual ~PresentableWindow() = default;

    // Whether this window may serve as the main window (a normal top-level window, not a
    // popup, tool tip or transient child).
    virtual bool canBecomeMain() const = 0;
    virtual bool isVisible() const = 0;
    virtual bool isMinimized() const = 0;
    // The outer frame in virtual-desktop coordinates.
    virtual QRect frame() const = 0;
    // Leaves the minimised state, keeping any maximised or full-screen state.
    virtual void restore() = 0;
    // Moves the window to the centre of the primary screen's available area.
    virtual void center() = 0;
    // Shows the window, brings it to the front and asks for keyboard focus.
    virtual void raiseAndActivate() = 0;
    // Shrinks and moves the window so that its whole frame lies inside `available`; a frame
    // that already fits is left alone.
    virtual void fitInto(const QRect &available) { Q_UNUSED(available); }
};

// The application's windows and screens, in the platform's order.
class WindowEnvironment
{
public:
    virtual ~WindowEnvironment() = default;

    virtual QList<std::shared_ptr<PresentableWindow>> windows() const = 0;
    // Each screen's area without panels and docks.
    virtual QList<QRect> screenAvailableGeometries() const = 0;
    // False where the display server places windows itself (Wayland): the client then
    // cannot know or change where its window is.
    virtual bool canPlaceWindows() const = 0;
};

// QWindow and QScreen through QGuiApplication.
class QtWindowEnvironment final : public WindowEnvironment
{
public:
    QList<std::shared_ptr<PresentableWindow>> windows() const override;
    QList<QRect> screenAvailableGeometries() const override;
    bool canPlaceWindows() const override;

    // The wrapper of one QWindow (exposed so that the wrapper itself can be tested).
    static std::shared_ptr<PresentableWindow> wrap(QWindow *window);
};

// Makes sure the main window is actually on screen, visible and active: after launch, and
// whenever the user launches the client again while it runs.
class WindowPresenter : public QObject
{
    Q_OBJECT

public:
    static constexpr int StepIntervalMs = 100;
    // Attempts 0 to 20: at most 21 checks, about 2.1 seconds.
    static constexpr int LastAttempt = 20;

    explicit WindowPresenter(std::shared_ptr<WindowEnvironment> environment, QObject *parent = nullptr);

    // Writes the launch line and starts presenting from attempt 0.
    void applicationDidFinishLaunching();
    // Writes the reopen line and starts presenting from attempt 0; a series already
    // retrying keeps running beside the new one.
    void handleReopen();
    // Schedules one presentation step; returns at once. A step scheduled before this
    // presenter is destroyed never runs.
    void presentMainWindow(int attempt);

Q_SIGNALS:
    // After each step has checked the window list (tests count these).
    void stepFinished(int attempt, bool foundWindow);

private:
    void runStep(int attempt);
    bool hasVisibleWindows() const;
    void fitFirstFrame(PresentableWindow &window);

    std::shared_ptr<WindowEnvironment> m_environment;
    // The launch fits the window to its screen once the real decoration is known; a reopen
    // keeps the size the user chose.
    bool m_firstFramePending = false;
};
