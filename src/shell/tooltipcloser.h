#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

// Closes the window's shared tool tip the way desktop tool tips close: when anything in the
// window is pressed (the control under the tip included) and when the control it belongs to
// is hidden. The tip comes back only when the pointer enters a control again. Screens that
// change under a still pointer (an overlay coming up) call close().
class ToolTipCloser : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    // The engine's one shared tool tip (ToolTip.toolTip).
    Q_PROPERTY(QObject *toolTip READ toolTip WRITE setToolTip NOTIFY toolTipChanged)

public:
    explicit ToolTipCloser(QObject *parent = nullptr);

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);
    QObject *toolTip() const { return m_toolTip; }
    void setToolTip(QObject *toolTip);

    Q_INVOKABLE void close();

Q_SIGNALS:
    void windowChanged();
    void toolTipChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void followOwner();
    void tipShownOrHidden();

private:
    QPointer<QQuickWindow> m_window;
    QPointer<QObject> m_toolTip;
    QPointer<QQuickItem> m_owner;
    QMetaObject::Connection m_ownerVisibility;
};
