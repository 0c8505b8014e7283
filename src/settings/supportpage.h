#pragma once

#include "host/desktopbrowsermodel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The support page's own operations and its one flag; the view builds one per showing.
class SupportPage : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DesktopBrowserModel *browser READ browser WRITE setBrowser NOTIFY browserChanged)
    // Diagnostics were copied less than 1.5 s ago.
    Q_PROPERTY(bool copiedDiagnostics READ copiedDiagnostics NOTIFY copiedDiagnosticsChanged)

public:
    static constexpr int copiedResetMs = 1500;

    explicit SupportPage(QObject *parent = nullptr);

    DesktopBrowserModel *browser() const { return m_browser; }
    void setBrowser(DesktopBrowserModel *browser);
    bool copiedDiagnostics() const { return m_copiedDiagnostics; }

    // Five lines, no line feed at the end. The address loses its user info, query and
    // fragment: a hosted address can carry codes or tokens, and the text promises
    // non-sensitive details.
    static QString diagnosticsText(const QString &version, const QString &surfaceTitle, const QString &currentURL,
                                   qsizetype browserTabCount);
    static QString diagnosticsAddress(const QString &currentURL);
    // The build's version, "development" when it has none.
    static QString versionText();
    static QUrl supportMailURL();
    static QUrl helpCenterURL();

    Q_INVOKABLE void copyDiagnostics();
    Q_INVOKABLE void emailSupport();
    Q_INVOKABLE void openHelpCenter();
    Q_INVOKABLE void openSettings();

Q_SIGNALS:
    void browserChanged();
    void copiedDiagnosticsChanged();

private:
    void setCopiedDiagnostics(bool copied);

    QPointer<DesktopBrowserModel> m_browser;
    bool m_copiedDiagnostics = false;
};
