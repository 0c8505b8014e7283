#pragma once

#include "foundation/keyedlistmodel.h"
#include "foundation/sessionmodels.h"
#include "host/desktopbrowsermodel.h"
#include "messaging/messagingrules.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <vector>

// The phone channels linked to the account, one row per binding in the order received, keyed
// by channel and sender (two bindings with the same channel and sender both show).
class ChannelBindingsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by ConnectedChannelsBlock")

public:
    enum Role {
        ChannelRole = Qt::UserRole + 1,
        SenderRole,
        RecipientRole,
        PinConfiguredRole,
        LabelRole,
        SymbolRole,
        IsSmsRole,
        QrPayloadRole,
        SenderLineRole,
        StateLineRole,
        CanOpenRole,
        CanCallRole,
        CaptionRole,
    };
    Q_ENUM(Role)

    explicit ChannelBindingsModel(QObject *parent = nullptr);

    void setBindings(std::vector<MessagingRules::ChannelBinding> bindings, bool enabled);
    const std::vector<MessagingRules::ChannelBinding> &bindings() const { return m_bindings; }
    bool enabled() const { return m_enabled; }

private:
    std::vector<MessagingRules::ChannelBinding> m_bindings;
    bool m_enabled = false;
};

// The "Connected phone channels" block of the settings: it loads the linked channels when
// shown and again when the account session changes, and reports messaging's readiness into
// the host's messaging chip.
class ConnectedChannelsBlock : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(DesktopBrowserModel *browser READ browser WRITE setBrowser NOTIFY browserChanged)
    Q_PROPERTY(ChannelBindingsModel *bindings READ bindings CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(bool showsEmptyCard READ showsEmptyCard NOTIFY changed)
    // Empty while an application takes the kind of link.
    Q_PROPERTY(QString messagesHandlerNote READ messagesHandlerNote NOTIFY changed)
    Q_PROPERTY(QString callHandlerNote READ callHandlerNote NOTIFY changed)

public:
    explicit ConnectedChannelsBlock(QObject *parent = nullptr);

    DesktopBrowserModel *browser() const { return m_browser; }
    void setBrowser(DesktopBrowserModel *browser);
    ChannelBindingsModel *bindings() { return &m_bindings; }
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    bool enabled() const { return m_bindings.enabled(); }
    bool showsEmptyCard() const { return !m_loading && m_bindings.rowCount() == 0 && m_error.isEmpty(); }
    QString messagesHandlerNote() const;
    QString callHandlerNote() const;

    // The view calls it once it is shown: the first load, and from then on a reload at
    // every change of the account session.
    Q_INVOKABLE void start();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void openMessages(int row);
    Q_INVOKABLE void copyNumber(int row);
    Q_INVOKABLE void callAgent(int row);
    // "Conversation settings": asks the host to show the settings.
    Q_INVOKABLE void showConversationSettings();

Q_SIGNALS:
    void browserChanged();
    void changed();

private:
    void applyReply(const DesktopAPIResult &result);
    void sessionChanged();
    void open(const QString &prefix, int row);
    void checkHandlers();

    QPointer<DesktopBrowserModel> m_browser;
    ChannelBindingsModel m_bindings;
    bool m_loading = true;
    QString m_error;
    bool m_started = false;
    std::optional<WorkspaceSessionState> m_shownState;
    bool m_hasMessagesHandler = true;
    bool m_hasCallHandler = true;
};
