#pragma once

#include "host/desktopbrowsermodel.h"
#include "messaging/imessagebridgemodel.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The messaging screen's own state: which route value was just copied. A mark clears 1.5 s
// after each copy; every copy schedules its own clearing, so an earlier one also clears a
// later mark.
class MessagingWorkspaceState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(IMessageBridgeModel *bridge READ bridge WRITE setBridge NOTIFY bridgeChanged)
    Q_PROPERTY(CopiedValue copiedValue READ copiedValue NOTIFY copiedValueChanged)
    // The message-bubble blue and the brand green, the same under every theme.
    Q_PROPERTY(QColor iMessageBlue READ iMessageBlue CONSTANT)
    Q_PROPERTY(QColor brandGreen READ brandGreen CONSTANT)

public:
    enum CopiedValue { None, Recipient, Code };
    Q_ENUM(CopiedValue)

    explicit MessagingWorkspaceState(QObject *parent = nullptr);

    IMessageBridgeModel *bridge() const { return m_bridge; }
    void setBridge(IMessageBridgeModel *bridge);
    CopiedValue copiedValue() const { return m_copiedValue; }
    QColor iMessageBlue() const;
    QColor brandGreen() const;
    // Tests shorten the 1.5 s.
    void setClearDelay(int milliseconds) { m_clearDelay = milliseconds; }

    // The full address, though the row shows it masked.
    Q_INVOKABLE void copyRecipient();
    Q_INVOKABLE void copyCode();
    // "Copy code & open Messages".
    Q_INVOKABLE void openMessages();

Q_SIGNALS:
    void bridgeChanged();
    void copiedValueChanged();

private:
    void copy(const QString &text, CopiedValue kind);
    void mark(CopiedValue kind);
    void clearCopiedStateLater();

    QPointer<IMessageBridgeModel> m_bridge;
    CopiedValue m_copiedValue = None;
    int m_clearDelay = 1500;
};
