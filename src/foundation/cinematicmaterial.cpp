/*
 * Turns a theme into the values that draw one panel: corner radius, fill, border and, when raised
 * under a non-flat theme, a shadow. The member overload reads the current theme and hands it to
 * the static one.
 */
#include "foundation/cinematicmaterial.h"

#include <QJSEngine>
#include <QtGlobal>

CinematicMaterial *CinematicMaterial::create(QQmlEngine *, QJSEngine *)
{
    // Made without a parent, as the QML engine by default owns what a singleton factory returns.
    return new CinematicMaterial;
}

qreal CinematicMaterial::cornerRadius(TorvaneTheme theme, qreal requested)
{
    if (theme.prefersFlatChrome())
        return 0;
    qreal cap = 4;
    if (theme.value() == TorvaneTheme::PorcelainAir)
        cap = 8;
    // A request of 12 becomes 8 under Porcelain Air and 4 under other non-flat themes; a negative
    // one becomes 0.
    return qBound<qreal>(0, requested, cap);
}

PanelMaterial CinematicMaterial::panel(TorvaneTheme theme, qreal cornerRadius, bool raised)
{
    const TorvaneThemePalette palette = theme.palette();
    PanelMaterial material;
    material.radius = CinematicMaterial::cornerRadius(theme, cornerRadius);
    material.fill = palette.surface;
    material.border = raised ? palette.strongLine : palette.line;
    if (raised && !theme.prefersFlatChrome()) {
        material.hasShadow = true;
        material.shadowColor = QColor::fromRgbF(0, 0, 0, 0.055f);
        material.shadowBlur = 7;
        material.shadowOffsetY = 3;
    }
    return material;
}

PanelMaterial CinematicMaterial::panel(qreal cornerRadius, bool raised) const
{
    return panel(TorvaneTheme::current(), cornerRadius, raised);
}

#include "moc_cinematicmaterial.cpp"
