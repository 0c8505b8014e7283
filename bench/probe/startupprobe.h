#pragma once
// Measures one start-up from inside the process, the same way for the client and for the floor:
// the first window frame, the first frame after the watched content is ready (a web view whose
// page finished loading, or a named item), then a quiet period, the memory of the process and
// its helpers, then the idle cost of each screen in turn. Prints one "probe <name> <value>" line
// per figure on stdout; bench/startup.sh reads them. Content not ready 8 s after the window
// appeared is described in "probe waiting" lines.
//
// Idle cost, per screen, over one period each:
//   idle.<screen>.gui-wakeups      times the GUI thread went to sleep and was woken (voluntary
//                                  context switches)
//   idle.<screen>.gui-cpu-ms       its CPU time
//   idle.<screen>.gui-passes       event-loop passes that delivered something; each pass is
//                                  named by its first event in "idle-source <screen> gui" lines
//   idle.<screen>.frames           frames the window drew
//   idle.<screen>.timer-events     timer events delivered on the GUI thread
//   idle.<screen>.engine-wakeups   wake-ups of the process's other threads (the web engine's
//                                  browser side, the scene graph, Qt's own)
//   idle.<screen>.helper-wakeups   wake-ups of the helper processes (renderers, GPU, network)
//   idle.<screen>.helper-cpu-ms    their CPU time
// with "idle-source <screen> thread <n> <process>:<thread>" naming every thread that woke,
// and "idle-running <screen> <object>" naming each QML timer or animation running at the start.
//
// Environment:
//   KOV_PROBE_T0_NS      wall-clock nanoseconds when the launcher started the process
//   KOV_PROBE_ITEM       objectName of the item to wait for instead of a loaded web view
//   KOV_PROBE_SETTLE_MS  quiet time after the painted content before memory is read (default 10000)
//   KOV_PROBE_IDLE_MS    length of each idle period (default 30000; 0: quit after the memory)
//   KOV_PROBE_SCREENS    comma-separated screens to idle on, in order (default "page"); the
//                        program opens each through the opener it set (setScreenOpener)
//   KOV_PROBE_SCREEN_SETTLE_MS  time a screen gets to settle before its period (default 10000:
//                        a screen that moves the main view to another page leaves the engine
//                        to finish with the page it left, once, within about 8 s: collecting
//                        its script memory, releasing its tiles; that is not the screen's idle)

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QMap>
#include <QMetaObject>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sys/syscall.h>
#include <unistd.h>

class StartupProbe : public QObject
{
public:
    using ScreenOpener = std::function<void(const QByteArray &screen)>;

    static StartupProbe *installOn(QCoreApplication *app) { return new StartupProbe(app); }
    static StartupProbe *instance() { return s_instance; }

    // Opens a screen before its idle period; without one, every period idles where it is.
    void setScreenOpener(ScreenOpener opener) { m_openScreen = std::move(opener); }
    // Called with the window once per frame that was swapped, on the GUI thread.
    void setFrameWatcher(std::function<void(QQuickWindow *)> watcher) { m_frameWatcher = std::move(watcher); }
    QQuickWindow *window() const { return m_window; }

    static void line(const QByteArray &text)
    {
        std::fputs(("probe " + text + "\n").constData(), stdout);
        std::fflush(stdout);
    }

private:
    inline static StartupProbe *s_instance = nullptr;

    explicit StartupProbe(QCoreApplication *app)
        : QObject(app)
    {
        s_instance = this;
        m_t0Ns = qEnvironmentVariable("KOV_PROBE_T0_NS").toLongLong();
        if (m_t0Ns == 0)
            m_t0Ns = nowNs();
        m_itemName = qEnvironmentVariable("KOV_PROBE_ITEM");
        m_settleMs = envInt("KOV_PROBE_SETTLE_MS", 10000);
        m_idleMs = envInt("KOV_PROBE_IDLE_MS", 30000);
        m_screenSettleMs = envInt("KOV_PROBE_SCREEN_SETTLE_MS", 10000);
        const QString screens = qEnvironmentVariable("KOV_PROBE_SCREENS", QStringLiteral("page"));
        for (const QString &screen : screens.split(QLatin1Char(','), Qt::SkipEmptyParts))
            m_screens.append(screen.trimmed().toUtf8());
        m_guiTid = pid_t(syscall(SYS_gettid));
        app->installEventFilter(this);
    }

    static qint64 nowNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    static int envInt(const char *name, int fallback)
    {
        bool ok = false;
        const int value = qEnvironmentVariable(name).toInt(&ok);
        return ok ? value : fallback;
    }
    double sinceStartMs(qint64 ns) const { return double(ns - m_t0Ns) / 1e6; }

    // ---- Naming what woke the GUI thread ----------------------------------------------------

    // "Class#objectName" of an object, with the nearest named ancestor and the QML file that
    // made it, so a timer or a socket says whose it is.
    static QByteArray describe(const QObject *object)
    {
        if (!object)
            return "?";
        QByteArray text = object->metaObject()->className();
        if (!object->objectName().isEmpty())
            text += "#" + object->objectName().toUtf8();
        const QObject *owner = object->parent();
        for (int depth = 0; owner && depth < 12; owner = owner->parent(), ++depth) {
            if (!owner->objectName().isEmpty() || depth == 0) {
                text += " in " + QByteArray(owner->metaObject()->className());
                if (!owner->objectName().isEmpty())
                    text += "#" + owner->objectName().toUtf8();
                if (!owner->objectName().isEmpty())
                    break;
            }
        }
        for (const QObject *at = object; at; at = at->parent()) {
            if (const QQmlContext *context = qmlContext(at)) {
                const QString file = context->baseUrl().fileName();
                if (!file.isEmpty()) {
                    text += " (" + file.toUtf8() + ")";
                    break;
                }
            }
        }
        return text;
    }

    static QByteArray eventName(QObject *watched, QEvent *event)
    {
        switch (event->type()) {
        case QEvent::Timer:
        case QEvent::ZeroTimerEvent:
            return "timer " + describe(watched);
        case QEvent::SockAct:
        case QEvent::SockClose:
            return "socket " + describe(watched);
        case QEvent::MetaCall:
            return "queued call to " + describe(watched);
        case QEvent::UpdateRequest:
            return "frame " + describe(watched);
        case QEvent::DeferredDelete:
            return "deferred delete " + describe(watched);
        default:
            break;
        }
        return "event " + QByteArray::number(int(event->type())) + " to " + describe(watched);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_window) {
            if (auto *window = qobject_cast<QQuickWindow *>(watched))
                hook(window);
        }
        if (!m_counting || watched == this || watched == m_idleEnd || watched == m_poll)
            return false;
        if (event->type() == QEvent::Timer || event->type() == QEvent::ZeroTimerEvent)
            ++m_timerEvents;
        if (!m_passNamed) {
            m_passNamed = true;
            ++m_passes[eventName(watched, event)];
        }
        return false;
    }

    // A new pass begins each time the loop is about to wait.
    void aboutToBlock() { m_passNamed = false; }

    void hook(QQuickWindow *window)
    {
        m_window = window;
        // The render thread swaps; the time is taken there and the rest runs on this thread.
        connect(
            window, &QQuickWindow::beforeSynchronizing, this, [this] { m_lastSyncNs.store(nowNs()); },
            Qt::DirectConnection);
        connect(
            window, &QQuickWindow::frameSwapped, this,
            [this] {
                ++m_frames;
                if (m_quietFrames.load())
                    return;
                const qint64 at = nowNs();
                const qint64 sync = m_lastSyncNs.load();
                QMetaObject::invokeMethod(
                    this, [this, at, sync] { frame(sync, at); }, Qt::QueuedConnection);
            },
            Qt::DirectConnection);
        // Polled, not signalled: a view may have finished its page before it was placed.
        m_poll = new QTimer(this);
        m_poll->setInterval(10);
        connect(m_poll, &QTimer::timeout, this, [this] { findContent(); });
        m_poll->start();
        // A run still waiting after this long says what it sees, for its kept log.
        QTimer::singleShot(8000, this, [this] {
            if (!m_readyAtNs)
                describeWaiting();
        });
    }

    // One line per window, then one per web view in it or per item of the awaited name: what
    // is missing for the content to count as ready.
    void describeWaiting()
    {
        for (QWindow *window : QGuiApplication::allWindows()) {
            auto *quick = qobject_cast<QQuickWindow *>(window);
            QList<QQuickItem *> items;
            if (quick)
                collect(quick->contentItem(), items);
            line("waiting window " + QByteArray(window->metaObject()->className()) + " hooked="
                 + QByteArray::number(window == m_window) + " visible=" + QByteArray::number(window->isVisible())
                 + " items=" + QByteArray::number(items.size()));
            for (QQuickItem *item : std::as_const(items)) {
                const bool awaited
                    = m_itemName.isEmpty() ? item->inherits("QQuickWebEngineView") : item->objectName() == m_itemName;
                if (!awaited)
                    continue;
                QByteArray hiddenBy = "-";
                for (QQuickItem *at = item; at; at = at->parentItem()) {
                    if (!at->isVisible() || at->opacity() <= 0.0) {
                        hiddenBy = QByteArray(at->metaObject()->className()) + "#" + at->objectName().toUtf8();
                        break;
                    }
                }
                line("waiting item " + QByteArray(item->metaObject()->className())
                     + " url=" + item->property("url").toUrl().toEncoded().left(80)
                     + " loading=" + QByteArray::number(item->property("loading").toBool())
                     + " progress=" + QByteArray::number(item->property("loadProgress").toInt())
                     + " size=" + QByteArray::number(item->width()) + "x" + QByteArray::number(item->height())
                     + " hidden-by=" + hiddenBy);
            }
        }
    }

    void frame(qint64 syncNs, qint64 at)
    {
        if (m_frameWatcher && m_window)
            m_frameWatcher(m_window);
        if (m_painted)
            return;
        if (!m_sawFirstFrame) {
            m_sawFirstFrame = true;
            line("window-frame-ms " + QByteArray::number(sinceStartMs(at), 'f', 1));
        }
        // A frame whose scene was taken after the content was ready shows it.
        if (m_readyAtNs > 0 && syncNs >= m_readyAtNs) {
            m_painted = true;
            line("content-painted-ms " + QByteArray::number(sinceStartMs(at), 'f', 1));
            QTimer::singleShot(m_settleMs, this, [this] { settled(); });
        }
    }

    static void collect(QQuickItem *item, QList<QQuickItem *> &out)
    {
        out.append(item);
        for (QQuickItem *child : item->childItems())
            collect(child, out);
    }

    static bool shown(QQuickItem *item)
    {
        for (QQuickItem *at = item; at; at = at->parentItem()) {
            if (!at->isVisible() || at->opacity() <= 0.0)
                return false;
        }
        return item->width() > 1 && item->height() > 1;
    }

    void findContent()
    {
        if (m_readyAtNs) {
            // Asked again until a frame synchronised after the content was ready is swapped:
            // a request made while a frame is in flight can be folded into that frame, and a
            // still page asks for no more.
            if (m_painted)
                m_poll->stop();
            else
                m_window->update();
            return;
        }
        QList<QQuickItem *> items;
        collect(m_window->contentItem(), items);
        for (QQuickItem *item : std::as_const(items)) {
            if (!m_itemName.isEmpty()) {
                if (item->objectName() == m_itemName && shown(item)) {
                    ready();
                    // The next frame carries it.
                    m_window->update();
                    return;
                }
                continue;
            }
            if (!item->inherits("QQuickWebEngineView") || !shown(item))
                continue;
            if (!item->property("loading").toBool() && !item->property("url").toUrl().isEmpty()
                && item->property("loadProgress").toInt() == 100) {
                ready();
                m_window->update();
                return;
            }
        }
    }

    void ready()
    {
        if (m_readyAtNs)
            return;
        m_readyAtNs = nowNs();
        line("content-ready-ms " + QByteArray::number(sinceStartMs(m_readyAtNs), 'f', 1));
    }

    // ---- The process and its helpers, read from /proc ---------------------------------------

    static QByteArray readProc(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // This process and every process it started, at any depth, each with the kind of process
    // it is.
    static QList<qint64> processTree(QHash<qint64, QByteArray> *kinds = nullptr)
    {
        QHash<qint64, QList<qint64>> children;
        const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &entry : entries) {
            bool ok = false;
            const qint64 pid = entry.toLongLong(&ok);
            if (!ok)
                continue;
            const QByteArray stat = readProc(QStringLiteral("/proc/%1/stat").arg(pid));
            // The name may hold spaces and parentheses: the fields after it follow the last ')'.
            const int close = stat.lastIndexOf(')');
            if (close < 0)
                continue;
            const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
            if (fields.size() > 1)
                children[fields.at(1).toLongLong()].append(pid);
        }
        QList<qint64> tree{qint64(getpid())};
        QHash<qint64, QByteArray> kind{{tree.first(), "main"}};
        for (int i = 0; i < tree.size(); ++i) {
            for (qint64 child : children.value(tree.at(i))) {
                tree.append(child);
                // The zygote's children keep its command line: they are the renderers.
                const QByteArray own = processKind(child);
                kind.insert(child,
                            own == "zygote" && kind.value(tree.at(i)) == "zygote" ? QByteArray("renderer") : own);
            }
        }
        if (kinds)
            *kinds = kind;
        return tree;
    }

    // What a process of the web engine is, from its command line.
    static QByteArray processKind(qint64 pid)
    {
        if (pid == getpid())
            return "main";
        const QList<QByteArray> args = readProc(QStringLiteral("/proc/%1/cmdline").arg(pid)).split('\0');
        QByteArray type, subType;
        for (const QByteArray &arg : args) {
            if (arg.startsWith("--type="))
                type = arg.mid(7);
            else if (arg.startsWith("--utility-sub-type="))
                subType = arg.mid(19);
        }
        if (type.isEmpty())
            return args.value(0).mid(args.value(0).lastIndexOf('/') + 1);
        if (!subType.isEmpty())
            return type + "(" + subType.left(subType.indexOf('.') < 0 ? subType.size() : subType.indexOf('.')) + ")";
        return type;
    }

    struct ThreadSample
    {
        QByteArray name; // process kind and thread name
        bool helper = false;
        bool gui = false;
        qint64 wakeups = 0;
        qint64 cpuNs = 0;
    };
    static qint64 statusField(const QByteArray &status, const char *key)
    {
        const int at = status.indexOf(key);
        if (at < 0)
            return 0;
        const int colon = status.indexOf(':', at);
        const int end = status.indexOf('\n', colon);
        return status.mid(colon + 1, end - colon - 1).trimmed().toLongLong();
    }
    QHash<QByteArray, ThreadSample> sampleThreads(const QList<qint64> &tree,
                                                  const QHash<qint64, QByteArray> &kinds) const
    {
        QHash<QByteArray, ThreadSample> sample;
        for (qint64 pid : tree) {
            const QByteArray kind = kinds.value(pid);
            const QString taskDir = QStringLiteral("/proc/%1/task").arg(pid);
            for (const QString &tid : QDir(taskDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                const QString at = taskDir + QLatin1Char('/') + tid + QLatin1Char('/');
                const QByteArray status = readProc(at + QStringLiteral("status"));
                if (status.isEmpty())
                    continue;
                ThreadSample thread;
                thread.gui = pid == getpid() && tid.toLongLong() == m_guiTid;
                thread.helper = pid != getpid();
                thread.name
                    = kind + ":" + (thread.gui ? QByteArray("GUI") : readProc(at + QStringLiteral("comm")).trimmed());
                thread.wakeups = statusField(status, "\nvoluntary_ctxt_switches");
                thread.cpuNs = readProc(at + QStringLiteral("schedstat")).split(' ').value(0).toLongLong();
                sample.insert(QByteArray::number(pid) + "/" + tid.toUtf8(), thread);
            }
        }
        return sample;
    }

    // PSS and unique memory of the process and its helpers.
    void reportMemory()
    {
        qint64 pss = 0, uss = 0, processes = 0;
        for (qint64 pid : processTree()) {
            const QByteArray rollup = readProc(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
            if (rollup.isEmpty())
                continue; // ended meanwhile: skipped, not counted half
            ++processes;
            for (const QByteArray &row : rollup.split('\n')) {
                const qint64 kib = row.mid(row.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
                if (row.startsWith("Pss:"))
                    pss += kib;
                else if (row.startsWith("Private_Clean:") || row.startsWith("Private_Dirty:"))
                    uss += kib;
            }
        }
        line("mem-pss-kib " + QByteArray::number(pss));
        line("mem-uss-kib " + QByteArray::number(uss));
        line("processes " + QByteArray::number(processes));
    }

    // ---- Idle periods --------------------------------------------------------------------

    void settled()
    {
        reportMemory();
        line("settled");
        if (m_idleMs <= 0 || m_screens.isEmpty()) {
            QCoreApplication::quit();
            return;
        }
        // Frames during the periods are counted, not timed.
        m_quietFrames.store(true);
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
            connect(
                dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { aboutToBlock(); },
                Qt::DirectConnection);
        m_idleEnd = new QTimer(this);
        m_idleEnd->setSingleShot(true);
        connect(m_idleEnd, &QTimer::timeout, this, [this] { idleOver(); });
        nextScreen();
    }

    void nextScreen()
    {
        if (m_screenIndex >= m_screens.size()) {
            line("idle-end");
            QCoreApplication::quit();
            return;
        }
        const QByteArray screen = m_screens.at(m_screenIndex);
        if (m_openScreen)
            m_openScreen(screen);
        QTimer::singleShot(m_screenSettleMs, this, [this] { beginIdle(); });
    }

    // QML timers and animations that run: each one ticks the window for as long as it runs.
    QList<QByteArray> runningClocks() const
    {
        QList<QByteArray> running;
        if (!m_window)
            return running;
        const auto objects = m_window->findChildren<QObject *>();
        for (const QObject *object : objects) {
            const bool clock = object->inherits("QQmlTimer") || object->inherits("QQuickAbstractAnimation");
            if (clock && object->property("running").toBool())
                running.append(describe(object));
        }
        return running;
    }

    void beginIdle()
    {
        const QByteArray screen = m_screens.at(m_screenIndex);
        for (const QByteArray &clock : runningClocks())
            line("idle-running " + screen + " " + clock);
        m_tree = processTree(&m_kinds);
        m_threadsBefore = sampleThreads(m_tree, m_kinds);
        m_passes.clear();
        m_timerEvents = 0;
        m_frames = 0;
        m_passNamed = true; // the pass that reads this is the probe's own
        m_counting = true;
        line("idle-begin " + screen);
        m_idleEnd->start(m_idleMs);
    }

    void idleOver()
    {
        m_counting = false;
        const qint64 frames = m_frames.load();
        const QHash<QByteArray, ThreadSample> after = sampleThreads(m_tree, m_kinds);
        const QByteArray screen = m_screens.at(m_screenIndex);
        const QByteArray key = "idle." + screen + ".";
        qint64 guiWakeups = 0, guiCpuNs = 0, engineWakeups = 0, helperWakeups = 0, helperCpuNs = 0;
        QMap<QByteArray, qint64> byThread;
        // Threads present at both samples: one that ended took its figures with it.
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const auto before = m_threadsBefore.constFind(it.key());
            if (before == m_threadsBefore.cend())
                continue;
            const qint64 wakeups = it->wakeups - before->wakeups;
            const qint64 cpuNs = it->cpuNs - before->cpuNs;
            if (it->gui) {
                guiWakeups += wakeups;
                guiCpuNs += cpuNs;
            } else if (it->helper) {
                helperWakeups += wakeups;
                helperCpuNs += cpuNs;
            } else {
                engineWakeups += wakeups;
            }
            if (wakeups > 0)
                byThread[it->name] += wakeups;
        }
        // The probe's own wake-up that ends the period is not the program's.
        guiWakeups = std::max<qint64>(0, guiWakeups - 1);
        qint64 passes = 0;
        for (qint64 count : std::as_const(m_passes))
            passes += count;
        line(key + "gui-wakeups " + QByteArray::number(guiWakeups));
        line(key + "gui-cpu-ms " + QByteArray::number(double(guiCpuNs) / 1e6, 'f', 2));
        line(key + "gui-passes " + QByteArray::number(passes));
        line(key + "frames " + QByteArray::number(frames));
        line(key + "timer-events " + QByteArray::number(m_timerEvents));
        line(key + "engine-wakeups " + QByteArray::number(engineWakeups));
        line(key + "helper-wakeups " + QByteArray::number(helperWakeups));
        line(key + "helper-cpu-ms " + QByteArray::number(double(helperCpuNs) / 1e6, 'f', 1));
        for (const auto &[count, name] : sortedByCount(m_passes))
            line("idle-source " + screen + " gui " + QByteArray::number(count) + " " + name);
        QHash<QByteArray, qint64> threads;
        for (auto it = byThread.cbegin(); it != byThread.cend(); ++it)
            threads.insert(it.key(), it.value());
        for (const auto &[count, name] : sortedByCount(threads))
            line("idle-source " + screen + " thread " + QByteArray::number(count) + " " + name);
        ++m_screenIndex;
        nextScreen();
    }

    static QList<std::pair<qint64, QByteArray>> sortedByCount(const QHash<QByteArray, qint64> &counts)
    {
        QList<std::pair<qint64, QByteArray>> sorted;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            sorted.append({it.value(), it.key()});
        std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        return sorted;
    }

    qint64 m_t0Ns = 0;
    QString m_itemName;
    int m_settleMs = 10000;
    int m_idleMs = 30000;
    int m_screenSettleMs = 10000;
    QList<QByteArray> m_screens;
    int m_screenIndex = 0;
    ScreenOpener m_openScreen;
    std::function<void(QQuickWindow *)> m_frameWatcher;
    pid_t m_guiTid = 0;
    QPointer<QQuickWindow> m_window;
    QTimer *m_poll = nullptr;
    QTimer *m_idleEnd = nullptr;
    std::atomic<qint64> m_lastSyncNs{0};
    std::atomic<qint64> m_frames{0};
    std::atomic<bool> m_quietFrames{false};
    bool m_sawFirstFrame = false;
    bool m_painted = false;
    qint64 m_readyAtNs = 0;
    bool m_counting = false;
    bool m_passNamed = true;
    qint64 m_timerEvents = 0;
    QHash<QByteArray, qint64> m_passes;
    QList<qint64> m_tree;
    QHash<qint64, QByteArray> m_kinds;
    QHash<QByteArray, ThreadSample> m_threadsBefore;
};
