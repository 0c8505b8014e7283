#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQmlEngine;
class QJSEngine;

// The user defaults: one typed object over QSettings, shared by C++ and every view, with
// a change signal per key. Keys are stored exactly as named ("Torvane.showInspector").
// A stored value of the wrong type reads as the key's default; it is never trusted.
class TorvaneSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString interfaceStyle READ interfaceStyle WRITE setInterfaceStyle NOTIFY interfaceStyleChanged)
    Q_PROPERTY(bool showInspector READ showInspector WRITE setShowInspector NOTIFY showInspectorChanged)
    Q_PROPERTY(bool dailyBriefEnabled READ dailyBriefEnabled WRITE setDailyBriefEnabled NOTIFY dailyBriefEnabledChanged)
    Q_PROPERTY(bool useOpenAIFallback READ useOpenAIFallback WRITE setUseOpenAIFallback NOTIFY useOpenAIFallbackChanged)
    Q_PROPERTY(bool autoModelHandoffEnabled READ autoModelHandoffEnabled WRITE setAutoModelHandoffEnabled NOTIFY
                   autoModelHandoffEnabledChanged)
    Q_PROPERTY(bool requireApprovalForSpend READ requireApprovalForSpend WRITE setRequireApprovalForSpend NOTIFY
                   requireApprovalForSpendChanged)
    Q_PROPERTY(bool requireApprovalForCustomerMessages READ requireApprovalForCustomerMessages WRITE
                   setRequireApprovalForCustomerMessages NOTIFY requireApprovalForCustomerMessagesChanged)
    Q_PROPERTY(QString modelProvider READ modelProvider WRITE setModelProvider NOTIFY modelProviderChanged)
    Q_PROPERTY(bool sidebarVisible READ sidebarVisible WRITE setSidebarVisible NOTIFY sidebarVisibleChanged)
    Q_PROPERTY(bool voiceCompanionEnabled READ voiceCompanionEnabled WRITE setVoiceCompanionEnabled NOTIFY
                   voiceCompanionEnabledChanged)
    Q_PROPERTY(QString customSubagentTitles READ customSubagentTitles WRITE setCustomSubagentTitles NOTIFY
                   customSubagentTitlesChanged)

public:
    // Key names, exactly as stored.
    static constexpr const char *InterfaceStyleKey = "Torvane.interfaceStyle";
    static constexpr const char *ShowInspectorKey = "Torvane.showInspector";
    static constexpr const char *DailyBriefEnabledKey = "Torvane.dailyBriefEnabled";
    static constexpr const char *UseOpenAIFallbackKey = "Torvane.useOpenAIFallback";
    static constexpr const char *AutoModelHandoffEnabledKey = "Torvane.autoModelHandoffEnabled";
    static constexpr const char *RequireApprovalForSpendKey = "Torvane.requireApprovalForSpend";
    static constexpr const char *RequireApprovalForCustomerMessagesKey = "Torvane.requireApprovalForCustomerMessages";
    static constexpr const char *ModelProviderKey = "Torvane.modelProvider";
    static constexpr const char *SidebarVisibleKey = "Torvane.sidebarVisible";
    static constexpr const char *VoiceCompanionEnabledKey = "Dovi.voiceCompanionEnabled";
    // The user's own agent names, separated by line feeds.
    static constexpr const char *CustomSubagentTitlesKey = "torvane.desktop.customSubagentTitles";

    // A settings object over the given file (tests), or the user's own when empty.
    explicit TorvaneSettings(const QString &filePath = {}, QObject *parent = nullptr);
    ~TorvaneSettings() override;

    // The process-wide instance every view and model shares.
    static TorvaneSettings *shared();
    // Replaces the shared instance (tests); the caller keeps ownership.
    static void setShared(TorvaneSettings *settings);
    static TorvaneSettings *create(QQmlEngine *, QJSEngine *);

    // Generic access for keys without a typed property.
    Q_INVOKABLE bool contains(const QString &key) const;
    Q_INVOKABLE QVariant value(const QString &key) const;
    Q_INVOKABLE QString stringValue(const QString &key, const QString &fallback = {}) const;
    Q_INVOKABLE bool boolValue(const QString &key, bool fallback) const;
    // Absent when the key is missing or does not hold data (a text value is not data).
    std::optional<QByteArray> dataValue(const QString &key) const;
    // Absent when the key is missing or does not hold text.
    std::optional<QString> optionalString(const QString &key) const;
    Q_INVOKABLE void setValue(const QString &key, const QVariant &value);
    Q_INVOKABLE void remove(const QString &key);
    // Writes pending changes to the file; false when it could not be written.
    bool sync();
    QString fileName() const;

    QString interfaceStyle() const { return stringValue(QLatin1String(InterfaceStyleKey), QStringLiteral("studio")); }
    void setInterfaceStyle(const QString &v) { setValue(QLatin1String(InterfaceStyleKey), v); }
    bool showInspector() const { return boolValue(QLatin1String(ShowInspectorKey), true); }
    void setShowInspector(bool v) { setValue(QLatin1String(ShowInspectorKey), v); }
    bool dailyBriefEnabled() const { return boolValue(QLatin1String(DailyBriefEnabledKey), true); }
    void setDailyBriefEnabled(bool v) { setValue(QLatin1String(DailyBriefEnabledKey), v); }
    bool useOpenAIFallback() const { return boolValue(QLatin1String(UseOpenAIFallbackKey), true); }
    void setUseOpenAIFallback(bool v) { setValue(QLatin1String(UseOpenAIFallbackKey), v); }
    bool autoModelHandoffEnabled() const { return boolValue(QLatin1String(AutoModelHandoffEnabledKey), true); }
    void setAutoModelHandoffEnabled(bool v) { setValue(QLatin1String(AutoModelHandoffEnabledKey), v); }
    bool requireApprovalForSpend() const { return boolValue(QLatin1String(RequireApprovalForSpendKey), true); }
    void setRequireApprovalForSpend(bool v) { setValue(QLatin1String(RequireApprovalForSpendKey), v); }
    bool requireApprovalForCustomerMessages() const
    {
        return boolValue(QLatin1String(RequireApprovalForCustomerMessagesKey), true);
    }
    void setRequireApprovalForCustomerMessages(bool v)
    {
        setValue(QLatin1String(RequireApprovalForCustomerMessagesKey), v);
    }
    QString modelProvider() const { return stringValue(QLatin1String(ModelProviderKey), QStringLiteral("auto")); }
    void setModelProvider(const QString &v) { setValue(QLatin1String(ModelProviderKey), v); }
    bool sidebarVisible() const { return boolValue(QLatin1String(SidebarVisibleKey), true); }
    void setSidebarVisible(bool v) { setValue(QLatin1String(SidebarVisibleKey), v); }
    bool voiceCompanionEnabled() const { return boolValue(QLatin1String(VoiceCompanionEnabledKey), false); }
    void setVoiceCompanionEnabled(bool v) { setValue(QLatin1String(VoiceCompanionEnabledKey), v); }
    QString customSubagentTitles() const { return stringValue(QLatin1String(CustomSubagentTitlesKey)); }
    void setCustomSubagentTitles(const QString &v) { setValue(QLatin1String(CustomSubagentTitlesKey), v); }

Q_SIGNALS:
    // Every change, by key; the typed signals below follow it for their own keys.
    void valueChanged(const QString &key);
    void interfaceStyleChanged();
    void showInspectorChanged();
    void dailyBriefEnabledChanged();
    void useOpenAIFallbackChanged();
    void autoModelHandoffEnabledChanged();
    void requireApprovalForSpendChanged();
    void requireApprovalForCustomerMessagesChanged();
    void modelProviderChanged();
    void sidebarVisibleChanged();
    void voiceCompanionEnabledChanged();
    void customSubagentTitlesChanged();

private:
    void notify(const QString &key);

    std::unique_ptr<QSettings> m_settings;
};
