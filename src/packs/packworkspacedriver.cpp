#include "packs/packworkspacedriver.h"

#include "foundation/torvanelog.h"

#include <QTimer>

#include <memory>

PackWorkspaceDriver::PackWorkspaceDriver(QObject *parent)
    : QObject(parent)
{ }

void PackWorkspaceDriver::schedule(int delayMs, std::function<void()> step)
{
    if (m_scheduler)
        m_scheduler(delayMs, std::move(step));
    else
        QTimer::singleShot(delayMs, this, std::move(step));
}

void PackWorkspaceDriver::purgeAfterSignOut(const QUrl &baseURL)
{
    const bool wasArmed = m_purgeArmed;
    m_purgeArmed = false;
    if (!wasArmed)
        return;
    if (!m_purgeStarter) {
        qCInfo(TorvaneLog::browser()) << "Stored pack conversations: no purge available";
        return;
    }

    QPointer<PackWorkspaceDriver> self(this);
    // The driver owns the purger from here on. Its completion may in principle come before
    // the starter returns, so it is matched against what the starter handed back.
    auto purger = std::make_shared<QPointer<QObject>>();
    auto completed = std::make_shared<bool>(false);
    QObject *started = m_purgeStarter(baseURL, [self, purger, completed](bool purged) {
        *completed = true;
        // Pack conversations that could not be removed must not count as removed: the next
        // sign-out tries again.
        if (self && !purged)
            self->m_purgeArmed = true;
        if (!self || !*purger || self->m_purger != *purger)
            return;
        self->m_purger.clear();
        (*purger)->deleteLater();
    });
    *purger = started;
    if (m_purger)
        m_purger->deleteLater();
    m_purger.clear();
    if (!started)
        return;
    if (*completed)
        started->deleteLater();
    else
        m_purger = started;
}
