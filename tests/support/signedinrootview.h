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
    // prepareWebViews hands the QML engine to the model before the window loads, as the
    // application does, so that the main view may build its item before it is shown.
    void startSignedIn(bool prepareWebViews = false);
    void stop();
    // Called by startSignedIn once the model exists, before the window is loaded: a test that
    // watches the model from the launch on connects here.
    virtual void modelCreated() { }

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
