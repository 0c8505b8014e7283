#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The in-process notifications: one app-wide object whose signals any part may emit and
// observe, from C++ or QML, without holding the other parts.
class AppNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static AppNotifier *instance();
    static AppNotifier *create(QQmlEngine *, QJSEngine *);

Q_SIGNALS:
    // "Torvane.runLiveBrowserDemo", posted by the menu command.
    void runLiveBrowserDemo();
    // The desktop could not open a page the user asked to see in a browser; the shell
    // tells the user.
    void desktopHandOffFailed(const QUrl &url);

private:
    using QObject::QObject;
};
