#include "packs/packworkspacedriver.h"

#include <QTimer>

PackWorkspaceDriver::PackWorkspaceDriver(QObject *parent) : QObject(parent) { }

void PackWorkspaceDriver::schedule(int delayMs, std::function<void()> step)
{
    if (m_scheduler)
        m_scheduler(delayMs, std::move(step));
    else
        QTimer::singleShot(delayMs, this, std::move(step));
}
