/*
 * Holds the state of a compose sheet and hands its message to an application on the desktop. The
 * setters store channel, recipient and message and signal only real changes. openMessage puts the
 * message on the clipboard, builds the channel's link with MessagingRules, tries it through the
 * browser model's launchers and turns the outcome into the status text. It does nothing until
 * setBrowser has supplied a model.
 */
#include "messaging/messagingsheetstate.h"

#include "foundation/text.h"
#include "platform/applicationlauncher.h"
#include "platform/clipboard.h"
#include "platform/desktoplauncher.h"
#include "productconfig.h"

#include <QVariantMap>

using namespace MessagingRules;

MessagingSheetState::MessagingSheetState(QObject *parent)
    : QObject(parent)
    , m_clickToChatHost(ProductConfig::clickToChatHost())
{ }

void MessagingSheetState::setBrowser(DesktopBrowserModel *browser)
{
    if (m_browser == browser)
        return;
    m_browser = browser;
    Q_EMIT browserChanged();
}

void MessagingSheetState::setChannelIndex(int index)
{
    // The upper bound relies on whatsApp being the last enumerator: 0 to 2 pass, while -1 and 3
    // are ignored, so the cast below always gives a real channel.
    if (index < 0 || index > int(ComposeChannel::whatsApp) || index == int(m_channel))
        return;
    m_channel = ComposeChannel(index);
    Q_EMIT channelChanged();
}

QVariantList MessagingSheetState::channels() const
{
    QVariantList out;
    // Same order as the enum, so an entry's position here is also its index for setChannelIndex.
    for (ComposeChannel channel : {ComposeChannel::iMessage, ComposeChannel::sms, ComposeChannel::whatsApp}) {
        const ComposeChannelInfo info = channelInfo(channel);
        out.append(QVariantMap{{QStringLiteral("name"), info.name}, {QStringLiteral("symbol"), info.symbol}});
    }
    return out;
}

void MessagingSheetState::setRecipient(const QString &text)
{
    if (text == m_recipient)
        return;
    m_recipient = text;
    Q_EMIT recipientChanged();
}

void MessagingSheetState::setMessage(const QString &text)
{
    if (text == m_message)
        return;
    m_message = text;
    Q_EMIT messageChanged();
}

bool MessagingSheetState::canOpen() const
{
    // A recipient of spaces alone counts as empty, the same test openMessage makes. The browser is
    // not considered here.
    return !Text::trimmed(m_recipient).isEmpty();
}

void MessagingSheetState::openMessage()
{
    const QString recipient = Text::trimmed(m_recipient);
    if (recipient.isEmpty() || !m_browser)
        return;
    Clipboard *board = m_browser->clipboard();
    // Cleared even when there is no message, so that older clipboard text is not left to be pasted
    // in its place.
    board->clear();
    const bool copied = !m_message.isEmpty();
    if (copied)
        board->setText(m_message);

    Outcome outcome = Outcome::refused;
    switch (m_channel) {
    case ComposeChannel::iMessage:
        outcome = openLink(QStringLiteral("imessage"), messagesLink(QStringLiteral("imessage"), recipient, m_message));
        break;
    case ComposeChannel::sms:
        outcome = openLink(QStringLiteral("sms"), messagesLink(QStringLiteral("sms"), recipient, m_message));
        break;
    case ComposeChannel::whatsApp:
        outcome = openWhatsApp(recipient);
        break;
    }
    switch (outcome) {
    case Outcome::opened:
        setStatus(openedStatus(channelName()));
        break;
    case Outcome::refused:
        setStatus(failedStatus(channelName()));
        break;
    case Outcome::noHandler:
        setStatus(noHandlerStatus(channelName(), copied));
        break;
    }
}

MessagingSheetState::Outcome MessagingSheetState::openLink(const QString &scheme, const std::optional<QUrl> &link) const
{
    // The desktop's opener reports success once it has started, whether or not anything
    // takes the link: only a registered handler means the link can open.
    if (!m_browser->applicationLauncher()->defaultHandler(scheme))
        return Outcome::noHandler;
    // Reached only with a handler present, so a recipient that gives no valid link counts as
    // refused, not as a missing handler.
    if (!link)
        return Outcome::refused;
    return m_browser->launcher()->openUrl(*link) ? Outcome::opened : Outcome::refused;
}

MessagingSheetState::Outcome MessagingSheetState::openWhatsApp(const QString &recipient) const
{
    const Outcome app = openLink(QStringLiteral("whatsapp"), whatsAppAppLink(recipient, m_message));
    if (app == Outcome::opened)
        return app;
    const Outcome web = openLink(QStringLiteral("https"), whatsAppWebLink(m_clickToChatHost, recipient, m_message));
    if (web == Outcome::opened)
        return web;
    // A missing handler is reported only if both schemes lack one. With no whatsapp handler but a
    // browser that fails to open the web link, the result is refused.
    return app == Outcome::noHandler && web == Outcome::noHandler ? Outcome::noHandler : Outcome::refused;
}

void MessagingSheetState::setStatus(const QString &text)
{
    if (text == m_status)
        return;
    m_status = text;
    Q_EMIT statusChanged();
}
