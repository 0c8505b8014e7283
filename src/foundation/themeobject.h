#pragma once

#include "foundation/torvanetheme.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class TorvaneSettings;

// The current theme for the views. Every read asks the settings again; the one change
// signal fires whenever the stored interface style changes, so bindings re-read at once.
class ThemeObject : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON

    Q_PROPERTY(QString id READ id NOTIFY themeChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY themeChanged)
    Q_PROPERTY(QString detail READ detail NOTIFY themeChanged)
    Q_PROPERTY(bool usesJapaneseMotif READ usesJapaneseMotif NOTIFY themeChanged)
    Q_PROPERTY(bool prefersFlatChrome READ prefersFlatChrome NOTIFY themeChanged)
    Q_PROPERTY(int cardCornerRadius READ cardCornerRadius NOTIFY themeChanged)
    Q_PROPERTY(bool isLocalOnly READ isLocalOnly NOTIFY themeChanged)

    Q_PROPERTY(QColor workspace READ workspace NOTIFY themeChanged)
    Q_PROPERTY(QColor shell READ shell NOTIFY themeChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY themeChanged)
    Q_PROPERTY(QColor surfaceMuted READ surfaceMuted NOTIFY themeChanged)
    Q_PROPERTY(QColor control READ control NOTIFY themeChanged)
    Q_PROPERTY(QColor controlInk READ controlInk NOTIFY themeChanged)
    Q_PROPERTY(QColor ink READ ink NOTIFY themeChanged)
    Q_PROPERTY(QColor secondaryInk READ secondaryInk NOTIFY themeChanged)
    Q_PROPERTY(QColor muted READ muted NOTIFY themeChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY themeChanged)
    Q_PROPERTY(QColor line READ line NOTIFY themeChanged)
    Q_PROPERTY(QColor strongLine READ strongLine NOTIFY themeChanged)

    // The Mincho-style serif actually available here.
    Q_PROPERTY(QString japaneseSerifFamily READ japaneseSerifFamily CONSTANT)
    // Section titles: the serif under the Japanese motif, otherwise the system font.
    Q_PROPERTY(QString headingFontFamily READ headingFontFamily NOTIFY themeChanged)

public:
    // Follows the given settings object; the process-wide instance follows the shared one.
    explicit ThemeObject(TorvaneSettings *settings, QObject *parent = nullptr);

    static ThemeObject *instance();
    static ThemeObject *create(QQmlEngine *, QJSEngine *);

    // Follows another settings object from now on (the shared one may be replaced).
    void setSettings(TorvaneSettings *settings);

    TorvaneTheme theme() const;
    QString id() const { return theme().id(); }
    QString displayName() const { return theme().displayName(); }
    QString detail() const { return theme().detail(); }
    bool usesJapaneseMotif() const { return theme().usesJapaneseMotif(); }
    bool prefersFlatChrome() const { return theme().prefersFlatChrome(); }
    int cardCornerRadius() const { return theme().cardCornerRadius(); }
    bool isLocalOnly() const { return theme().isLocalOnly(); }

    QColor workspace() const { return theme().palette().workspace; }
    QColor shell() const { return theme().palette().shell; }
    QColor surface() const { return theme().palette().surface; }
    QColor surfaceMuted() const { return theme().palette().surfaceMuted; }
    QColor control() const { return theme().palette().control; }
    QColor controlInk() const { return theme().palette().controlInk; }
    QColor ink() const { return theme().palette().ink; }
    QColor secondaryInk() const { return theme().palette().secondaryInk; }
    QColor muted() const { return theme().palette().muted; }
    QColor accent() const { return theme().palette().accent; }
    QColor line() const { return theme().palette().line; }
    QColor strongLine() const { return theme().palette().strongLine; }

    QString japaneseSerifFamily() const;
    QString headingFontFamily() const;

Q_SIGNALS:
    void themeChanged();

private:
    QPointer<TorvaneSettings> m_settings;
    QMetaObject::Connection m_connection;
};
