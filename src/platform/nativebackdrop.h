#pragma once

#include <QColor>
#include <QObject>

class QWindow;

// Gives each top-level Qt Quick window a native background in its own colour before the window
// system first shows it. The scene graph's first frame can take a second (a GL context,
// shaders, the first view), and until it comes an X11 window without a background shows
// black. Elsewhere (Wayland, offscreen) nothing is shown before the first frame anyway, and
// this does nothing.
class NativeBackdrop : public QObject
{
    Q_OBJECT

public:
    // Watches the windows the application creates from now on; the backdrop lives as long as
    // the application.
    static void install();

    // The X pixel value for a colour on a TrueColor visual: opaque, whatever the colour's alpha,
    // so that a visual with an alpha channel does not show through.
    static quint32 pixel(const QColor &color);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    static void paint(QWindow *window, const QColor &color);
};
