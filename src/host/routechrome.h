#pragma once

#include "host/torvaneroute.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class DesktopBrowserModel;

// What navigation chrome shows for a route: its symbol and title, and the workspace
// switcher's subtitle.
class RouteChrome : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    static RouteChrome *create(QQmlEngine *, QJSEngine *);

    // A pack workspace looks its pack up the way the model does (served catalog first, then
    // the built-in one), so that a pack only the service knows is named like any other; with
    // no model, in the built-in catalog only.
    static QString symbol(const TorvaneRoute &route, const DesktopBrowserModel *browser = nullptr);
    static QString navigationTitle(const TorvaneRoute &route, const DesktopBrowserModel *browser = nullptr);
    // The pack's title while the model shows a pack workspace whose pack it knows;
    // otherwise "Choose your business".
    static QString switcherSubtitle(const DesktopBrowserModel *browser);

    Q_INVOKABLE QString symbolOf(const TorvaneRoute &route, QObject *browser = nullptr) const;
    Q_INVOKABLE QString titleOf(const TorvaneRoute &route, QObject *browser = nullptr) const;
    // A pack workspace whose pack is known (to the model when given, else built in).
    Q_INVOKABLE bool isCatalogPackWorkspace(const TorvaneRoute &route, QObject *browser = nullptr) const;
    Q_INVOKABLE QString switcherSubtitle(QObject *browser) const;
};
