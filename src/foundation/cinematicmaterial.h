#pragma once

#include "foundation/torvanetheme.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// How one panel (card, pane, row) is drawn under a theme.
class PanelMaterial
{
    Q_GADGET
    QML_VALUE_TYPE(panelMaterial)
    Q_PROPERTY(qreal radius MEMBER radius)
    Q_PROPERTY(QColor fill MEMBER fill)
    Q_PROPERTY(QColor border MEMBER border)
    Q_PROPERTY(bool hasShadow MEMBER hasShadow)
    Q_PROPERTY(QColor shadowColor MEMBER shadowColor)
    Q_PROPERTY(qreal shadowBlur MEMBER shadowBlur)
    Q_PROPERTY(qreal shadowOffsetY MEMBER shadowOffsetY)

public:
    qreal radius = 0;
    QColor fill;
    // Drawn under every theme, flat or not; 1 wide.
    QColor border;
    bool hasShadow = false;
    QColor shadowColor = Qt::transparent;
    qreal shadowBlur = 0;
    qreal shadowOffsetY = 0;
};

// The panel material and the backdrop of whole screens, for the current theme.
class CinematicMaterial : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static CinematicMaterial *create(QQmlEngine *, QJSEngine *);

    // Flat themes get square corners; the others cap the radius (4 for the washi and
    // tea-house themes, 8 for Porcelain Air).
    static qreal cornerRadius(TorvaneTheme theme, qreal requested);
    static PanelMaterial panel(TorvaneTheme theme, qreal cornerRadius, bool raised);

    // For views, under the theme stored right now.
    Q_INVOKABLE PanelMaterial panel(qreal cornerRadius, bool raised) const;
};
