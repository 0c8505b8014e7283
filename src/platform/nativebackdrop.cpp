#include "platform/nativebackdrop.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QQuickWindow>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

void NativeBackdrop::install()
{
    if (!qGuiApp)
        return;
#if QT_CONFIG(xcb)
    if (!qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return;
    qGuiApp->installEventFilter(new NativeBackdrop(qGuiApp));
#endif
}

quint32 NativeBackdrop::pixel(const QColor &color)
{
    return 0xff000000u | (color.rgb() & 0x00ffffffu);
}

bool NativeBackdrop::eventFilter(QObject *watched, QEvent *event)
{
    // The platform window exists and is not mapped yet: the moment to give it a background.
    if (event->type() == QEvent::PlatformSurface
        && static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated) {
        if (auto *window = qobject_cast<QQuickWindow *>(watched); window && window->isTopLevel()) {
            paint(window, window->color());
            // A theme change repaints the content at once, but a resize shows the background
            // first: it follows the window's colour. A window whose platform window is created
            // again (hidden and shown, moved to another screen) is followed once.
            static constexpr char followed[] = "_kov_nativeBackdropFollowed";
            if (!window->property(followed).toBool()) {
                window->setProperty(followed, true);
                connect(window, &QQuickWindow::colorChanged, this,
                        [window](const QColor &color) { paint(window, color); });
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void NativeBackdrop::paint(QWindow *window, const QColor &color)
{
#if QT_CONFIG(xcb)
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !window->handle())
        return;
    xcb_connection_t *connection = x11->connection();
    const quint32 value = pixel(color);
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_change_window_attributes(connection, id, XCB_CW_BACK_PIXEL, &value);
    xcb_clear_area(connection, 0, id, 0, 0, 0, 0);
    xcb_flush(connection);
#else
    Q_UNUSED(window);
    Q_UNUSED(color);
#endif
}

#include "moc_nativebackdrop.cpp"
