#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRectF>

class QQuickItem;

// Keeps the control with the keyboard focus in view: whenever the focus moves to an item
// inside a scrolled area (a Flickable, ScrollView, ListView, at any depth), each area around
// it scrolls just enough to show it, innermost first. One per window covers every screen.
class FocusScroller : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    // Room left between the item and the area's edge, in pixels.
    Q_PROPERTY(qreal margin READ margin WRITE setMargin NOTIFY marginChanged)

public:
    explicit FocusScroller(QObject *parent = nullptr);

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);
    qreal margin() const { return m_margin; }
    void setMargin(qreal margin);

    // Scrolls every area around the item so that it shows; public for tests.
    Q_INVOKABLE void reveal(QQuickItem *item) const;

    // The new content position along one axis that shows [start, end) in a viewport of the
    // given size at position, kept within [minimum, maximum]. An item larger than the
    // viewport that already shows in part is left where it is.
    static qreal scrolledPosition(qreal position, qreal viewport, qreal start, qreal end, qreal margin, qreal minimum,
                                  qreal maximum);

Q_SIGNALS:
    void windowChanged();
    void marginChanged();

private:
    void focusMoved();
    void frameLaidOut();
    // Where the item sits in each scrolled area around it, innermost first: its layout, which
    // no scrolling changes.
    static QList<QRectF> placesInAreas(QQuickItem *item);

    QPointer<QQuickWindow> m_window;
    qreal m_margin = 12;
    static constexpr int revealFrames = 4;
    int m_framesToReveal = 0;
    // The focus item as last revealed, and its places then.
    QPointer<QQuickItem> m_revealed;
    QList<QRectF> m_revealedPlaces;
};
