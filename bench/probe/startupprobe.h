#pragma once
// Measures one start-up from inside the process, the same way for the client and for the floor:
// the first window frame, the first frame after the watched content is ready (a web view whose
// page finished loading, or a named item), then a quiet period, then the GUI thread's idle
// cost. Prints one "probe <name> <value>" line per figure on stdout; bench/startup.sh reads them.
// Content not ready 8 s after the window appeared is described in "probe waiting" lines.
//
// Environment:
//   KOV_PROBE_T0_NS     wall-clock nanoseconds when the launcher started the process
//   KOV_PROBE_ITEM      objectName of the item to wait for instead of a loaded web view
//   KOV_PROBE_SETTLE_MS quiet time after the painted content before "settled" (default 10000)
//   KOV_PROBE_IDLE_MS   idle period measured after "settled" (default 60000; 0: quit at once)

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <sys/syscall.h>

class StartupProbe : public QObject
{
public:
    static void installOn(QCoreApplication *app) { new StartupProbe(app); }

private:
    explicit StartupProbe(QCoreApplication *app) : QObject(app)
    {
        m_t0Ns = qEnvironmentVariable("KOV_PROBE_T0_NS").toLongLong();
        if (m_t0Ns == 0)
            m_t0Ns = nowNs();
        m_itemName = qEnvironmentVariable("KOV_PROBE_ITEM");
        m_settleMs = envInt("KOV_PROBE_SETTLE_MS", 10000);
        m_idleMs = envInt("KOV_PROBE_IDLE_MS", 60000);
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
    static void line(const QByteArray &text)
    {
        std::fputs(("probe " + text + "\n").constData(), stdout);
        std::fflush(stdout);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_window) {
            if (auto *window = qobject_cast<QQuickWindow *>(watched))
                hook(window);
        }
        if (m_countingTimers && (event->type() == QEvent::Timer || event->type() == QEvent::ZeroTimerEvent)
            && watched != this && watched != m_idleEnd && watched != m_poll) {
            QByteArray who = watched->metaObject()->className();
            if (QObject *parent = watched->parent())
                who += QByteArray("<") + parent->metaObject()->className() + ">";
            if (!watched->objectName().isEmpty())
                who += "#" + watched->objectName().toUtf8();
            ++m_timerEvents[who];
        }
        return false;
    }

    void hook(QQuickWindow *window)
    {
        m_window = window;
        // The render thread swaps; the time is taken there and the rest runs on this thread.
        // Both run on the render thread while the GUI thread waits or carries on; only the
        // times are taken there.
        connect(
            window, &QQuickWindow::beforeSynchronizing, this, [this] { m_lastSyncNs.store(nowNs()); },
            Qt::DirectConnection);
        connect(
            window, &QQuickWindow::frameSwapped, this,
            [this] {
                const qint64 at = nowNs();
                const qint64 sync = m_lastSyncNs.load();
                QMetaObject::invokeMethod(this, [this, at, sync] { frame(sync, at); }, Qt::QueuedConnection);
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
                const bool awaited = m_itemName.isEmpty() ? item->inherits("QQuickWebEngineView")
                                                          : item->objectName() == m_itemName;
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

    struct ThreadCost
    {
        qint64 cpuNs = 0;
        qint64 switches = 0;
    };
    ThreadCost guiThreadCost() const
    {
        ThreadCost cost;
        const QString task = QStringLiteral("/proc/self/task/%1/").arg(m_guiTid);
        QFile schedstat(task + QStringLiteral("schedstat"));
        if (schedstat.open(QIODevice::ReadOnly))
            cost.cpuNs = schedstat.readAll().split(' ').value(0).toLongLong();
        QFile status(task + QStringLiteral("status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &row : status.readAll().split('\n')) {
                if (row.startsWith("voluntary_ctxt_switches:") || row.startsWith("nonvoluntary_ctxt_switches:"))
                    cost.switches += row.mid(row.indexOf(':') + 1).trimmed().toLongLong();
            }
        }
        return cost;
    }

    void settled()
    {
        line("settled");
        if (m_idleMs <= 0) {
            QCoreApplication::quit();
            return;
        }
        m_idleStart = guiThreadCost();
        m_countingTimers = true;
        line("idle-begin");
        m_idleEnd = new QTimer(this);
        m_idleEnd->setSingleShot(true);
        connect(m_idleEnd, &QTimer::timeout, this, [this] { idleOver(); });
        m_idleEnd->start(m_idleMs);
    }

    void idleOver()
    {
        const ThreadCost end = guiThreadCost();
        m_countingTimers = false;
        // The probe's own wake-up that ends the period is not the program's.
        line("idle-gui-wakeups " + QByteArray::number(end.switches - m_idleStart.switches - 1));
        line("idle-gui-cpu-ms " + QByteArray::number(double(end.cpuNs - m_idleStart.cpuNs) / 1e6, 'f', 2));
        qint64 total = 0;
        for (auto it = m_timerEvents.cbegin(); it != m_timerEvents.cend(); ++it) {
            total += it.value();
            line("idle-timer " + QByteArray::number(it.value()) + " " + it.key());
        }
        line("idle-timer-events " + QByteArray::number(total));
        line("idle-end");
        QCoreApplication::quit();
    }

    qint64 m_t0Ns = 0;
    QString m_itemName;
    int m_settleMs = 10000;
    int m_idleMs = 60000;
    pid_t m_guiTid = 0;
    QPointer<QQuickWindow> m_window;
    QTimer *m_poll = nullptr;
    QTimer *m_idleEnd = nullptr;
    std::atomic<qint64> m_lastSyncNs{0};
    bool m_sawFirstFrame = false;
    bool m_painted = false;
    qint64 m_readyAtNs = 0;
    bool m_countingTimers = false;
    ThreadCost m_idleStart;
    QHash<QByteArray, qint64> m_timerEvents;
};
