/*
 * Runs WindowPresenter against a fake environment and fake windows that count what is asked of
 * them, then checks the WindowFit sizes and fits one real QWindow. The presenter works in steps
 * from the event loop, and each step ends in stepFinished with its attempt number and whether a
 * window was found; tests wait for that signal before they look at the counters. Log lines are
 * part of the expected behaviour and are caught by LogCapture, a message handler installed for the
 * length of a test.
 */
#include "foundation/torvanelog.h"
#include "shell/windowfit.h"
#include "shell/windowpresenter.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

namespace {

// The defaults describe an ordinary hidden window that lies fully on the fake screen: 100 + 1480 =
// 1580 of 1920 across and 100 + 900 = 1000 of 1080 down. It needs no restoring, centring or
// fitting unless a test changes a field.
struct FakeWindow final : PresentableWindow
{
    bool mainCapable = true;
    bool visible = false;
    bool minimized = false;
    QRect geometry{100, 100, 1480, 900};
    int restoreCount = 0;
    int centerCount = 0;
    int activateCount = 0;
    QList<QRect> fittedInto;

    bool canBecomeMain() const override { return mainCapable; }
    bool isVisible() const override { return visible; }
    bool isMinimized() const override { return minimized; }
    QRect frame() const override { return geometry; }
    void restore() override
    {
        ++restoreCount;
        // Cleared as a real restore would do, so later steps and the tests see the window as
        // normal again.
        minimized = false;
    }
    void center() override
    {
        ++centerCount;
        // The middle of the default 1920 by 1080 screen; the size is kept.
        geometry.moveCenter(QPoint(960, 540));
    }
    void raiseAndActivate() override
    {
        ++activateCount;
        visible = true;
    }
    // Only records the request and leaves the frame as it is, so an oversized window stays
    // oversized and a second fitting would show as a second entry.
    void fitInto(const QRect &available) override { fittedInto.append(available); }
};

// Shared between test and presenter, so a test can change the windows or screens while the
// presenter is between two steps.
struct FakeEnvironment final : WindowEnvironment
{
    QList<std::shared_ptr<PresentableWindow>> windowList;
    QList<QRect> screens{QRect(0, 0, 1920, 1080)};
    bool placesWindows = true;
    // Counts how often the presenter looked for windows; mutable because windows() is const.
    mutable int windowQueries = 0;

    QList<std::shared_ptr<PresentableWindow>> windows() const override
    {
        ++windowQueries;
        return windowList;
    }
    QList<QRect> screenAvailableGeometries() const override { return screens; }
    bool canPlaceWindows() const override { return placesWindows; }
};

// Collects the client's log lines of one category while a test runs.
struct LogCapture
{
    // Static because a Qt message handler is a plain function without an object to belong to.
    // Captures therefore share one list, and only one should be alive at a time.
    static inline QStringList lines;
    static inline QtMessageHandler previous = nullptr;

    LogCapture()
    {
        // The list outlives each capture, so lines of the previous test have to go first.
        lines.clear();
        previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(previous); }

    // Stores every message, whatever its category, as "category level text", and passes none on to
    // the previous handler. Warnings get the level "other".
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        const char *level = type == QtCriticalMsg ? "error"
            : type == QtInfoMsg                   ? "info"
            : type == QtDebugMsg                  ? "debug"
                                                  : "other";
        lines.append(QStringLiteral("%1 %2 %3").arg(QLatin1String(context.category), QLatin1String(level), message));
    }
    // Compares whole lines, so a differing category, level or word counts as absent.
    static int count(const QString &line) { return int(lines.count(line)); }
};

// Builds a line in the same form as LogCapture::handle(); the two formats have to change together.
QString windowing(const char *level, const char *message)
{
    return QStringLiteral("%1.Windowing %2 %3")
        .arg(TorvaneLog::subsystem(), QLatin1String(level), QLatin1String(message));
}

} // namespace

class TestWindowPresenter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Switches on all levels of the client's categories, so debug and info lines reach the capture
    // whatever their defaults are.
    void initTestCase() { QLoggingCategory::setFilterRules(TorvaneLog::subsystem() + QStringLiteral(".*=true")); }

    void noWindowChecksExactly21TimesThenGivesUp()
    {
        LogCapture log;
        auto environment = std::make_shared<FakeEnvironment>();
        WindowPresenter presenter(environment);
        QSignalSpy steps(&presenter, &WindowPresenter::stepFinished);
        presenter.presentMainWindow(0);

        QTRY_COMPARE_WITH_TIMEOUT(steps.size(), 21, 5000);
        // Three more intervals would bring out a 22nd attempt if the retries did not stop.
        QTest::qWait(3 * WindowPresenter::StepIntervalMs);
        QCOMPARE(steps.size(), 21);
        // One query per step, so no attempt looks twice and nothing looks outside a step.
        QCOMPARE(environment->windowQueries, 21);
        // Attempts are numbered from 0, so the 21 steps report 0 to 20, all without a window.
        for (int i = 0; i < steps.size(); ++i) {
            QCOMPARE(steps.at(i).at(0).toInt(), i);
            QCOMPARE(steps.at(i).at(1).toBool(), false);
        }
        // The error belongs to giving up, not to each failed attempt, hence exactly one.
        QCOMPARE(LogCapture::count(windowing("error", "Main window did not become available after bounded retries")),
                 1);
    }

    void windowAppearingLaterIsFoundByALaterAttempt()
    {
        auto environment = std::make_shared<FakeEnvironment>();
        WindowPresenter presenter(environment);
        QSignalSpy steps(&presenter, &WindowPresenter::stepFinished);
        presenter.presentMainWindow(0);
        QTRY_VERIFY(steps.size() >= 3);
        auto window = std::make_shared<FakeWindow>();
        // At least attempts 0, 1 and 2 have failed by now. The next one finds the window, so with
        // three failures it is attempt 3 and the fourth signal.
        environment->windowList = {window};
        QTRY_VERIFY(steps.last().at(1).toBool());
        const qsizetype found = steps.size();
        QVERIFY(found >= 4);
        QCOMPARE(steps.last().at(0).toInt(), int(found - 1));
        // Success has to end the retries: no further step, and no second activation.
        QTest::qWait(3 * WindowPresenter::StepIntervalMs);
        QCOMPARE(steps.size(), found);
        QCOMPARE(window->activateCount, 1);
    }

    void presentsTheFirstWindowThatCanBecomeMain()
    {
        LogCapture log;
        auto environment = std::make_shared<FakeEnvironment>();
        auto popup = std::make_shared<FakeWindow>();
        popup->mainCapable = false;
        auto main = std::make_shared<FakeWindow>();
        auto second = std::make_shared<FakeWindow>();
        // The popup comes first but cannot become main, and the last window could but comes too
        // late, so both the filter and the order are tested.
        environment->windowList = {popup, main, second};
        WindowPresenter presenter(environment);
        QSignalSpy steps(&presenter, &WindowPresenter::stepFinished);
        presenter.applicationDidFinishLaunching();

        QTRY_COMPARE(steps.size(), 1);
        QCOMPARE(steps.first().at(1).toBool(), true);
        QCOMPARE(popup->activateCount, 0);
        QCOMPARE(main->activateCount, 1);
        QCOMPARE(second->activateCount, 0);
        // A window that is neither minimised nor off screen is only activated.
        QCOMPARE(main->restoreCount, 0);
        QCOMPARE(main->centerCount, 0);
        QCOMPARE(LogCapture::count(
                     QStringLiteral("%1.Lifecycle info Application finished launching").arg(TorvaneLog::subsystem())),
                 1);
        QCOMPARE(LogCapture::count(windowing("debug", "Main window is visible and active")), 1);
        QCOMPARE(LogCapture::count(windowing("error", "Recovering off-screen main window")), 0);
    }

    void minimisedWindowIsRestoredBeforeActivation()
    {
        LogCapture log;
        auto environment = std::make_shared<FakeEnvironment>();
        auto window = std::make_shared<FakeWindow>();
        window->minimized = true;
        environment->windowList = {window};
        WindowPresenter presenter(environment);
        QSignalSpy steps(&presenter, &WindowPresenter::stepFinished);
        presenter.presentMainWindow(0);

        QTRY_COMPARE(steps.size(), 1);
        // Restoring and activating both happen in the single step; no retry is needed in between.
        QCOMPARE(window->restoreCount, 1);
        QVERIFY(!window->minimized);
        QCOMPARE(window->activateCount, 1);
        QCOMPARE(LogCapture::count(windowing("info", "Restoring minimized main window")), 1);
    }

    void offScreenRecovery_data()
    {
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<bool>("placesWindows");
        QTest::addColumn<bool>("centred");

        // The screens lie side by side and cover x from 0 to 1919 and from 1920 to 3199.
        const QList<QRect> two{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
        QTest::newRow("on the first screen") << two << QRect(10, 10, 1480, 900) << true << false;
        QTest::newRow("on the second screen only") << two << QRect(2000, 100, 1000, 700) << true << false;
        // Reaches from x -1400 to 79, so 80 columns are still on the first screen. A partial
        // overlap is enough to leave the window where it is.
        QTest::newRow("straddling the edge") << two << QRect(-1400, 100, 1480, 900) << true << false;
        // Starts at x 4000, beyond the last column 3199, so it touches neither screen.
        QTest::newRow("on a detached display") << two << QRect(4000, 0, 1480, 900) << true << true;
        // With an empty list no screen can contain the frame, and the window counts as off screen.
        QTest::newRow("no screens at all") << QList<QRect>() << QRect(10, 10, 1480, 900) << true << true;
        // The same lost frame as on the detached display, but the environment cannot place
        // windows, so there must be neither centring nor an error line.
        QTest::newRow("wayland places windows itself") << two << QRect(4000, 0, 1480, 900) << false << false;
    }

    void offScreenRecovery()
    {
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, frame);
        QFETCH(bool, placesWindows);
        QFETCH(bool, centred);

        LogCapture log;
        auto environment = std::make_shared<FakeEnvironment>();
        environment->screens = screens;
        environment->placesWindows = placesWindows;
        auto window = std::make_shared<FakeWindow>();
        window->geometry = frame;
        environment->windowList = {window};
        WindowPresenter presenter(environment);
        QSignalSpy steps(&presenter, &WindowPresenter::stepFinished);
        presenter.presentMainWindow(0);

        QTRY_COMPARE(steps.size(), 1);
        QCOMPARE(window->centerCount, centred ? 1 : 0);
        QCOMPARE(LogCapture::count(windowing("error", "Recovering off-screen main window")), centred ? 1 : 0);
        // Activation does not depend on the recovery; it is expected in every row.
        QCOMPARE(window->activateCount, 1);
    }

    void stepOfADestroyedPresenterDoesNothing()
    {
        LogCapture log;
        auto environment = std::make_shared<FakeEnvironment>();
        auto window = std::make_shared<FakeWindow>();
        environment->windowList = {window};
        auto *presenter = new WindowPresenter(environment);
        presenter->presentMainWindow(0);
        // No events have been processed since the request, so the first step is still pending. It
        // must not run once its presenter is gone.
        delete presenter;
        QTest::qWait(4 * WindowPresenter::StepIntervalMs);
        // Zero queries also shows that presentMainWindow() did not look for windows before
        // returning.
        QCOMPARE(environment->windowQueries, 0);
        QCOMPARE(window->activateCount, 0);
        QVERIFY(LogCapture::lines.isEmpty());
    }

    void reopenWritesItsLineAndPresentsAgain_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<QString>("flag");
        QTest::newRow("visible window") << true << false << QStringLiteral("true");
        // Visible but minimised is logged as false: the flag needs a window that is shown and not
        // minimised.
        QTest::newRow("minimised window") << true << true << QStringLiteral("false");
        QTest::newRow("hidden window") << false << false << QStringLiteral("false");
    }

    void reopenWritesItsLineAndPresentsAgain()
    {
        QFETCH(bool, visible);
        QFETCH(bool, minimized);
        QFETCH(QString, flag);

        LogCapture log;
        auto environment = std::make_shared<FakeEnvironment>();
        auto window = std::make_shared<FakeWindow>();
        window->visible = visible;
        window->minimized = minimized;
        environment->windowList = {window};
        WindowPresenter presenter(environment);
        QSignalSpy steps(&presenter, &WindowPresenter::stepFinished);
        presenter.handleReopen();

        // Checked before any waiting, so the line must be written inside handleReopen(). It has to
        // describe the window as it was, since presenting then restores and shows it.
        QCOMPARE(LogCapture::count(QStringLiteral("%1.Lifecycle info Application reopen requested; visibleWindows=%2")
                                       .arg(TorvaneLog::subsystem(), flag)),
                 1);
        QTRY_COMPARE(steps.size(), 1);
        // A reopen starts its own count at attempt 0.
        QCOMPARE(steps.first().at(0).toInt(), 0);
        QCOMPARE(window->activateCount, 1);
        QVERIFY(!window->minimized);
    }

    void firstFrameFitsTheScreen_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("minimum");
        const QMargins decoration(2, 40, 2, 2);
        QTest::newRow("large screen keeps the default")
            << QRect(0, 27, 1920, 1053) << QSize(1480, 900) << QSize(1080, 720);
        // 1484 - 4 = 1480 and 942 - 42 = 900: the default still fits with nothing to spare.
        QTest::newRow("exactly enough room") << QRect(0, 0, 1484, 942) << QSize(1480, 900) << QSize(1080, 720);
        // The size shrinks to 1440 - 4 = 1436 by 873 - 42 = 831, which is still above the minimum,
        // so the minimum stays.
        QTest::newRow("1440x900 with a top panel") << QRect(0, 27, 1440, 873) << QSize(1436, 831) << QSize(1080, 720);
        // Only 741 - 42 = 699 rows are left, fewer than the minimum of 720, so the minimum height
        // comes down with the size.
        QTest::newRow("1366x768 with a top panel") << QRect(0, 27, 1366, 741) << QSize(1362, 699) << QSize(1080, 699);
        // The screen's offset has no influence on the sizes: 1366 - 4 = 1362 and 768 - 42 = 726.
        QTest::newRow("second screen to the right")
            << QRect(1920, 0, 1366, 768) << QSize(1362, 726) << QSize(1080, 720);
        // An empty rectangle stands for an unknown screen and must not shrink anything.
        QTest::newRow("no screen known") << QRect() << QSize(1480, 900) << QSize(1080, 720);
    }

    void firstFrameFitsTheScreen()
    {
        QFETCH(QRect, available);
        QFETCH(QSize, size);
        QFETCH(QSize, minimum);
        // The margins go off the available area before sizes are compared: 2 + 2 = 4 in width and
        // 40 + 2 = 42 in height. The expected sizes in the rows depend on these values.
        const WindowFit::Sizes sizes
            = WindowFit::fit(WindowFit::defaultSize, WindowFit::defaultMinimumSize, available, QMargins(2, 40, 2, 2));
        QCOMPARE(sizes.size, size);
        QCOMPARE(sizes.minimum, minimum);
    }

    // Once shown, the real decoration is known: the launch corrects a frame that still does
    // not fit; a reopen leaves the user's size alone.
    void launchFitsAnOversizedFrameOnce()
    {
        auto environment = std::make_shared<FakeEnvironment>();
        environment->screens = {QRect(0, 27, 1366, 741)};
        auto window = std::make_shared<FakeWindow>();
        // Too large both ways: 1480 against 1366 in width and 940 against 741 in height.
        window->geometry = QRect(0, 27, 1480, 940);
        environment->windowList = {window};
        WindowPresenter presenter(environment);
        QSignalSpy steps(&presenter, &WindowPresenter::stepFinished);
        presenter.applicationDidFinishLaunching();
        QTRY_COMPARE(steps.size(), 1);
        QCOMPARE(window->fittedInto, QList<QRect>{QRect(0, 27, 1366, 741)});
        presenter.handleReopen();
        QTRY_COMPARE(steps.size(), 2);
        // The fake frame is still too large at this point, so the unchanged count shows that a
        // reopen does not fit at all, not that it found nothing to do.
        QCOMPARE(window->fittedInto.size(), 1);

        // A frame that fits is not touched.
        auto fitting = std::make_shared<FakeWindow>();
        // Ends at x 10 + 1300 = 1310 and y 40 + 700 = 740, inside the screen's limits of 1366 and
        // 27 + 741 = 768.
        fitting->geometry = QRect(10, 40, 1300, 700);
        environment->windowList = {fitting};
        WindowPresenter second(environment);
        QSignalSpy secondSteps(&second, &WindowPresenter::stepFinished);
        second.applicationDidFinishLaunching();
        QTRY_COMPARE(secondSteps.size(), 1);
        QVERIFY(fitting->fittedInto.isEmpty());
    }

    void realWindowIsShrunkAndMovedInside()
    {
        QWindow window;
        // Larger than the 1000 by 600 offered below, so fitInto() has to lower the minimum as
        // well, or the window could not become small enough.
        window.setMinimumSize(QSize(1080, 720));
        window.setGeometry(QRect(200, 100, 1480, 900));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect available(0, 27, 1000, 600);
        QtWindowEnvironment::wrap(&window)->fitInto(available);
        // The frame includes the decoration, and the window system may apply a new geometry later,
        // so the condition is retried.
        QTRY_VERIFY2(available.contains(window.frameGeometry()),
                     qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                    .arg(window.frameGeometry().x())
                                    .arg(window.frameGeometry().y())
                                    .arg(window.frameGeometry().width())
                                    .arg(window.frameGeometry().height())));
        QVERIFY(window.minimumWidth() <= 1000 && window.minimumHeight() <= 600);
    }
};

// Starts a GUI application, which the real QWindow needs.
QTEST_MAIN(TestWindowPresenter)
#include "tst_windowpresenter.moc"
