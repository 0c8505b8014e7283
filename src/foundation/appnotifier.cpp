/*
 * Gives C++ callers and the QML engine the same notifier object.
 */
#include "foundation/appnotifier.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QPointer>

AppNotifier *AppNotifier::instance()
{
    static QPointer<AppNotifier> shared;
    if (!shared)
        shared = new AppNotifier(QCoreApplication::instance());
    return shared;
}

AppNotifier *AppNotifier::create(QQmlEngine *, QJSEngine *)
{
    AppNotifier *notifier = instance();
    // Otherwise the engine would own the singleton and delete it while C++ still uses it.
    QJSEngine::setObjectOwnership(notifier, QJSEngine::CppOwnership);
    return notifier;
}

#include "moc_appnotifier.cpp"
