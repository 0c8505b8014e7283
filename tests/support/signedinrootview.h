#pragma once

#include "standinservice.h"

#include <QObject>
#include <QtTest>

class DesktopBrowserModel;
class QQmlApplicationEngine;
class QQuickItem;
class QQuickWindow;
class TorvaneSettings;

// The real root view, offscreen, for a person who signed in earlier and returns: the
// stand-in holds the account and the client's store already has its session cookie. Screen
// tests derive from it, start it from initTestCase() and drive it by mouse and keyboard.
class SignedInRootViewTest : public QObject
{
public:
    // Pictures land beside the test binary as "<prefix>-<name>.png".
    explicit SignedInRootViewTest(const QString &screenshotPrefix);

protected:
    Standin::Service m_service;
    QQmlApplicationEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
    TorvaneSettings *m_settings = nullptr;

    // Call these alone in initTestCase() and cleanupTestCase(): a failed check returns early.
    void startSignedIn();
    void stop();

    DesktopBrowserModel *browser() const;

    QQuickItem *visibleItem(const QString &name) const;
    QString textOf(const QString &name) const;
    void click(QQuickItem *item);
    void clickNamed(const QString &name);
    QQuickItem *menuRow(const QString &menuName, const QString &rowName) const;
    void typeText(const QString &text);
    void screenshot(const QString &name);

private:
    QString m_screenshotPrefix;
};
