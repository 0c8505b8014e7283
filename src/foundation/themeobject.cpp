/*
 * Exposes the current theme to QML through one shared object that caches no colours. A style
 * change in the followed settings is forwarded as themeChanged(), after which bindings call
 * theme() again.
 */
#include "foundation/themeobject.h"

#include "foundation/torvanesettings.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QJSEngine>

ThemeObject::ThemeObject(TorvaneSettings *settings, QObject *parent)
    : QObject(parent)
{
    setSettings(settings);
}

ThemeObject *ThemeObject::instance()
{
    // The application object owns the instance; QPointer turns null when it is deleted, so a later
    // call creates another.
    static QPointer<ThemeObject> shared;
    if (!shared)
        shared = new ThemeObject(TorvaneSettings::shared(), QCoreApplication::instance());
    else
        shared->setSettings(TorvaneSettings::shared());
    return shared;
}

ThemeObject *ThemeObject::create(QQmlEngine *, QJSEngine *)
{
    ThemeObject *theme = instance();
    // Otherwise the QML engine would take ownership and could delete an object that C++ still
    // shares.
    QJSEngine::setObjectOwnership(theme, QJSEngine::CppOwnership);
    return theme;
}

void ThemeObject::setSettings(TorvaneSettings *settings)
{
    if (m_settings == settings)
        return;
    // Stops the previous settings from still triggering themeChanged().
    QObject::disconnect(m_connection);
    m_settings = settings;
    if (settings)
        m_connection = connect(settings, &TorvaneSettings::interfaceStyleChanged, this, &ThemeObject::themeChanged);
    // Other settings may hold another style: bindings must read again.
    Q_EMIT themeChanged();
}

TorvaneTheme ThemeObject::theme() const
{
    // m_settings is null when none was given or the object was destroyed.
    return m_settings ? TorvaneTheme::current(*m_settings) : TorvaneTheme::current();
}

QString ThemeObject::japaneseSerifFamily() const
{
    return TorvaneTheme::japaneseSerifFamily();
}

QString ThemeObject::headingFontFamily() const
{
    if (theme().usesJapaneseMotif())
        return TorvaneTheme::japaneseSerifFamily();
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

#include "moc_themeobject.cpp"
