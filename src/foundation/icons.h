#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Icons by symbol name. Views and models name their icons with the symbol names the
// product uses everywhere ("house", "person.crop.circle"); this table turns each into a
// freedesktop icon name of the Breeze theme. Names are only looked up, never turned into
// paths, so a symbol that arrives from the service can name nothing but a listed icon.
class Icons : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The theme icon for a symbol; the generic icon for any symbol the table does not know.
    static QString themeName(const QString &symbol);
    static QString fallbackName();
    // Every symbol the table knows, sorted.
    static QStringList symbols();
    // Makes Breeze the icon theme of the process. Platforms without an icon-theme hint
    // (offscreen, minimal) search nowhere by default, so the XDG icon folders are added.
    static void installTheme();

    static Icons *create(QQmlEngine *, QJSEngine *);

    // For views: `icon.name: Icons.name("house")`.
    Q_INVOKABLE QString name(const QString &symbol) const { return themeName(symbol); }
};
