#pragma once

#include "host/desktopbrowsermodel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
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
    // The support mail was handed to the desktop and neither an application has had time to
    // appear nor the hand-off has failed: the desktop's opener can take seconds to give up.
    Q_PROPERTY(bool openingEmail READ openingEmail NOTIFY openingEmailChanged)

public:
    static constexpr int copiedResetMs = 1500;
    static constexpr int openingEmailMs = 6000;

    explicit SupportPage(QObject *parent = nullptr);

    DesktopBrowserModel *browser() const { return m_browser; }
    void setBrowser(DesktopBrowserModel *browser);
    bool copiedDiagnostics() const { return m_copiedDiagnostics; }
    bool openingEmail() const { return m_openingEmail; }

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
    void openingEmailChanged();

private:
    void setCopiedDiagnostics(bool copied);
    void setOpeningEmail(bool opening);

    QPointer<DesktopBrowserModel> m_browser;
    bool m_copiedDiagnostics = false;
    bool m_openingEmail = false;
    QTimer *m_openingEmailTimer = nullptr;
};
