#include "foundation/torvanesettings.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QPointer>

namespace {
QPointer<TorvaneSettings> g_shared;
bool g_sharedOwned = false;
} // namespace

TorvaneSettings::TorvaneSettings(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_settings(filePath.isEmpty() ? std::make_unique<QSettings>()
                                    : std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{ }

TorvaneSettings::~TorvaneSettings() = default;

TorvaneSettings *TorvaneSettings::shared()
{
    if (!g_shared) {
        g_shared = new TorvaneSettings(QString(), QCoreApplication::instance());
        g_sharedOwned = true;
    }
    return g_shared;
}

void TorvaneSettings::setShared(TorvaneSettings *settings)
{
    if (g_shared && g_sharedOwned && g_shared != settings)
        delete g_shared;
    g_shared = settings;
    g_sharedOwned = false;
}

TorvaneSettings *TorvaneSettings::create(QQmlEngine *, QJSEngine *)
{
    TorvaneSettings *settings = shared();
    QJSEngine::setObjectOwnership(settings, QJSEngine::CppOwnership);
    return settings;
}

bool TorvaneSettings::contains(const QString &key) const
{
    return m_settings->contains(key);
}

QVariant TorvaneSettings::value(const QString &key) const
{
    return m_settings->value(key);
}

std::optional<QString> TorvaneSettings::optionalString(const QString &key) const
{
    const QVariant v = m_settings->value(key);
    // The INI backend returns every scalar as text; a list or map is not text.
    if (!v.isValid() || v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

QString TorvaneSettings::stringValue(const QString &key, const QString &fallback) const
{
    return optionalString(key).value_or(fallback);
}

bool TorvaneSettings::boolValue(const QString &key, bool fallback) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return fallback;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        if (s == QLatin1String("true") || s == QLatin1String("1"))
            return true;
        if (s == QLatin1String("false") || s == QLatin1String("0"))
            return false;
    }
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return v.toLongLong() != 0;
    return fallback;
}

void TorvaneSettings::setValue(const QString &key, const QVariant &value)
{
    // Read once: a large stored value (a notes list) is decoded from the file's text on
    // every read.
    const QVariant current = m_settings->value(key);
    if (current.isValid() && current.typeId() == value.typeId() && current == value)
        return;
    m_settings->setValue(key, value);
    notify(key);
}

void TorvaneSettings::remove(const QString &key)
{
    if (!m_settings->contains(key))
        return;
    m_settings->remove(key);
    notify(key);
}

std::optional<QByteArray> TorvaneSettings::dataValue(const QString &key) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid() || v.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return v.toByteArray();
}

bool TorvaneSettings::sync()
{
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError)
        return true;
    // QSettings keeps the first error for the object's life, so every later write would read as
    // failed too. A fresh object over the same file (built before the old one goes, so the
    // file's pending changes stay with it) reports each later write by itself.
    auto fresh = std::make_unique<QSettings>(m_settings->fileName(), m_settings->format());
    m_settings.swap(fresh);
    return false;
}

QString TorvaneSettings::fileName() const
{
    return m_settings->fileName();
}

void TorvaneSettings::notify(const QString &key)
{
    Q_EMIT valueChanged(key);
    if (key == QLatin1String(InterfaceStyleKey))
        Q_EMIT interfaceStyleChanged();
    else if (key == QLatin1String(ShowInspectorKey))
        Q_EMIT showInspectorChanged();
    else if (key == QLatin1String(DailyBriefEnabledKey))
        Q_EMIT dailyBriefEnabledChanged();
    else if (key == QLatin1String(UseOpenAIFallbackKey))
        Q_EMIT useOpenAIFallbackChanged();
    else if (key == QLatin1String(AutoModelHandoffEnabledKey))
        Q_EMIT autoModelHandoffEnabledChanged();
    else if (key == QLatin1String(RequireApprovalForSpendKey))
        Q_EMIT requireApprovalForSpendChanged();
    else if (key == QLatin1String(RequireApprovalForCustomerMessagesKey))
        Q_EMIT requireApprovalForCustomerMessagesChanged();
    else if (key == QLatin1String(ModelProviderKey))
        Q_EMIT modelProviderChanged();
    else if (key == QLatin1String(SidebarVisibleKey))
        Q_EMIT sidebarVisibleChanged();
    else if (key == QLatin1String(VoiceCompanionEnabledKey))
        Q_EMIT voiceCompanionEnabledChanged();
    else if (key == QLatin1String(CustomSubagentTitlesKey))
        Q_EMIT customSubagentTitlesChanged();
}

#include "moc_torvanesettings.cpp"
