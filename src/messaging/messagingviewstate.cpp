/*
 * Copies the bridge's recipient or route code to the browser's clipboard and keeps a short-lived
 * mark of which one was taken, so that a view can confirm it; opening Messages sets the code mark
 * too.
 */
#include "messaging/messagingviewstate.h"

#include "foundation/torvanetheme.h"
#include "platform/clipboard.h"

#include <QTimer>

MessagingWorkspaceState::MessagingWorkspaceState(QObject *parent)
    : QObject(parent)
{ }

void MessagingWorkspaceState::setBridge(IMessageBridgeModel *bridge)
{
    if (m_bridge == bridge)
        return;
    m_bridge = bridge;
    Q_EMIT bridgeChanged();
}

QColor MessagingWorkspaceState::iMessageBlue() const
{
    return TorvaneBrand::iMessageBlue();
}

QColor MessagingWorkspaceState::brandGreen() const
{
    return TorvaneBrand::green();
}

void MessagingWorkspaceState::copyRecipient()
{
    if (m_bridge)
        copy(m_bridge->recipientText(), Recipient);
}

void MessagingWorkspaceState::copyCode()
{
    if (m_bridge)
        copy(m_bridge->routeCodeText(), Code);
}

void MessagingWorkspaceState::openMessages()
{
    if (!m_bridge || !m_bridge->canOpenMessages())
        return;
    m_bridge->openMessages();
    mark(Code);
}

void MessagingWorkspaceState::copy(const QString &text, CopiedValue kind)
{
    // Without a browser there is no clipboard to write to, so nothing is marked as copied either.
    if (text.isEmpty() || !m_bridge || !m_bridge->browser())
        return;
    Clipboard *board = m_bridge->browser()->clipboard();
    board->clear();
    board->setText(text);
    mark(kind);
}

void MessagingWorkspaceState::mark(CopiedValue kind)
{
    // The signal is sent only on a change, but a repeated copy still schedules another clearing.
    if (m_copiedValue != kind) {
        m_copiedValue = kind;
        Q_EMIT copiedValueChanged();
    }
    clearCopiedStateLater();
}

void MessagingWorkspaceState::clearCopiedStateLater()
{
    // With this as the context object, the call is dropped if the state is destroyed first.
    QTimer::singleShot(m_clearDelay, this, [this] {
        if (m_copiedValue == None)
            return;
        m_copiedValue = None;
        Q_EMIT copiedValueChanged();
    });
}
