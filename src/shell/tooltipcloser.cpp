#include "shell/tooltipcloser.h"

#include <QEvent>

ToolTipCloser::ToolTipCloser(QObject *parent)
    : QObject(parent)
{ }

void ToolTipCloser::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);

    Q_EMIT windowChanged();
}

void ToolTipCloser::setToolTip(QObject *toolTip)
{
    if (m_toolTip == toolTip)
        return;
    if (m_toolTip)
        disconnect(m_toolTip, nullptr, this, nullptr);
    m_toolTip = toolTip;
    // The shared tip moves from control to control: watch whichever it belongs to now.
    if (m_toolTip) {
        connect(m_toolTip, SIGNAL(parentChanged()), this, SLOT(followOwner()));
        connect(m_toolTip, SIGNAL(visibleChanged()), this, SLOT(tipShownOrHidden()));
    }
    followOwner();
    Q_EMIT toolTipChanged();
}

void ToolTipCloser::close()
{
    // Hiding also stops a pending delay, so a tip about to appear does not: asked of a tip
    // that does not show yet, too (a control clicked as soon as the pointer reached it).
    if (m_toolTip)
        m_toolTip->setProperty("visible", false);
}

void ToolTipCloser::tipShownOrHidden()
{
    // Filters installed later see an event first, and the controls' own machinery can take a
    // press before it reaches an earlier one: the closer goes to the front while a tip shows.
    if (m_window && m_toolTip && m_toolTip->property("visible").toBool())
        m_window->installEventFilter(this);
}

void ToolTipCloser::followOwner()
{
    disconnect(m_ownerVisibility);
    m_owner = m_toolTip ? qobject_cast<QQuickItem *>(m_toolTip->property("parent").value<QObject *>()) : nullptr;
    if (m_owner) {
        m_ownerVisibility = connect(m_owner, &QQuickItem::visibleChanged, this, [this] {
            if (m_owner && !m_owner->isVisible())
                close();
        });
    }
}

bool ToolTipCloser::eventFilter(QObject *watched, QEvent *event)
{

    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::TouchBegin:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        close();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
