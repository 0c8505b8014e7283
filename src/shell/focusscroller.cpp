#include "shell/focusscroller.h"

#include <QQuickItem>
#include <QRectF>

#include <algorithm>

namespace {

bool isFlickable(const QQuickItem *item)
{
    return item->inherits("QQuickFlickable");
}

qreal realProperty(const QObject *object, const char *name)
{
    return object->property(name).toReal();
}

} // namespace

FocusScroller::FocusScroller(QObject *parent)
    : QObject(parent)
{ }

void FocusScroller::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    if (m_window) {
        connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &FocusScroller::focusMoved);
    }
    Q_EMIT windowChanged();
}

void FocusScroller::setMargin(qreal margin)
{
    if (qFuzzyCompare(m_margin, margin))
        return;
    m_margin = margin;
    Q_EMIT marginChanged();
}

void FocusScroller::focusMoved()
{
    if (!m_window)
        return;
    QQuickItem *item = m_window->activeFocusItem();
    reveal(item);
    m_revealed = item;
    m_revealedPlaces = item ? placesInAreas(item) : QList<QRectF>();
    // A control that takes the focus as it appears (a field that opens focused) has no place
    // in its layout yet, and nested layouts settle over a few frames: shown again after each
    // of the next frames.
    m_framesToReveal = revealFrames;
    // Followed only for those frames: a frame of anything else (a blinking caret, a spinner)
    // wakes nothing here. Sent by the render thread where there is one: queued to this
    // object's thread.
    connect(m_window, &QQuickWindow::frameSwapped, this, &FocusScroller::frameLaidOut,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    m_window->update();
}

void FocusScroller::frameLaidOut()
{
    if (!m_window)
        return;
    if (m_framesToReveal > 0) {
        --m_framesToReveal;
        QQuickItem *item = m_window->activeFocusItem();
        // Only a layout that moved the item is followed: an area scrolled meanwhile (the wheel, a
        // screen showing another part) is left where it was put.
        const QList<QRectF> places = item ? placesInAreas(item) : QList<QRectF>();
        if (item != m_revealed || places != m_revealedPlaces) {
            reveal(item);
            m_revealed = item;
            m_revealedPlaces = places;
        }
    }
    if (m_framesToReveal > 0)
        m_window->update();
    else
        disconnect(m_window, &QQuickWindow::frameSwapped, this, &FocusScroller::frameLaidOut);
}

QList<QRectF> FocusScroller::placesInAreas(QQuickItem *item)
{
    QList<QRectF> places;
    QQuickItem *target = item;
    for (QQuickItem *ancestor = item->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
        if (!isFlickable(ancestor))
            continue;
        auto *content = ancestor->property("contentItem").value<QQuickItem *>();
        if (!content || !content->isAncestorOf(target))
            continue;
        places.append(target->mapRectToItem(content, QRectF(0, 0, target->width(), target->height())));
        target = ancestor;
    }
    return places;
}

qreal FocusScroller::scrolledPosition(qreal position, qreal viewport, qreal start, qreal end, qreal margin,
                                      qreal minimum, qreal maximum)
{
    if (viewport <= 0 || maximum < minimum)
        return position;
    const qreal visibleEnd = position + viewport;
    qreal next = position;
    if (end - start + 2 * margin > viewport) {
        // Larger than the area: only an item out of sight moves, to its start.
        if (end > position && start < visibleEnd)
            return position;
        next = start - margin;
    } else if (start - margin < position) {
        next = start - margin;
    } else if (end + margin > visibleEnd) {
        next = end + margin - viewport;
    }
    return std::clamp(next, minimum, maximum);
}

void FocusScroller::reveal(QQuickItem *item) const
{
    if (!item || isFlickable(item))
        return;
    QQuickItem *target = item;
    for (QQuickItem *ancestor = item->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
        if (!isFlickable(ancestor) || !ancestor->isVisible())
            continue;
        auto *content = ancestor->property("contentItem").value<QQuickItem *>();
        if (!content || !content->isAncestorOf(target))
            continue;
        const QRectF area = target->mapRectToItem(content, QRectF(0, 0, target->width(), target->height()));
        // Only an axis whose content is larger than the area scrolls.
        if (realProperty(ancestor, "contentHeight") > ancestor->height()) {
            const qreal contentY = realProperty(ancestor, "contentY");
            const qreal minimumY = realProperty(ancestor, "originY") - realProperty(ancestor, "topMargin");
            const qreal maximumY = std::max(minimumY,
                                            realProperty(ancestor, "originY") + realProperty(ancestor, "contentHeight")
                                                + realProperty(ancestor, "bottomMargin") - ancestor->height());
            const qreal nextY = scrolledPosition(contentY, ancestor->height(), area.top(), area.bottom(), m_margin,
                                                 minimumY, maximumY);
            if (!qFuzzyCompare(nextY, contentY))
                ancestor->setProperty("contentY", nextY);
        }
        if (realProperty(ancestor, "contentWidth") > ancestor->width()) {
            const qreal contentX = realProperty(ancestor, "contentX");
            const qreal minimumX = realProperty(ancestor, "originX") - realProperty(ancestor, "leftMargin");
            const qreal maximumX = std::max(minimumX,
                                            realProperty(ancestor, "originX") + realProperty(ancestor, "contentWidth")
                                                + realProperty(ancestor, "rightMargin") - ancestor->width());
            const qreal nextX = scrolledPosition(contentX, ancestor->width(), area.left(), area.right(), m_margin,
                                                 minimumX, maximumX);
            if (!qFuzzyCompare(nextX, contentX))
                ancestor->setProperty("contentX", nextX);
        }
        // An area inside another scrolled area is shown in its turn.
        target = ancestor;
    }
}
