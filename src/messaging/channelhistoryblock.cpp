/*
 * Loads and saves the conversation choices and creates the call PIN through the browser model's
 * authenticated requests, announcing each step with changed(). start() makes the first load and
 * lets sessionChanged() act from then on. Every request remembers the session state it was sent
 * under, and its reply is dropped when the state has changed since, so one account's answer is not
 * shown to another. Loads and saves share request() and its loading flag; the PIN has a flag and a
 * status of its own.
 */
#include "messaging/channelhistoryblock.h"

using namespace MessagingRules;

ChannelHistoryBlock::ChannelHistoryBlock(QObject *parent)
    : QObject(parent)
{ }

void ChannelHistoryBlock::setBrowser(DesktopBrowserModel *browser)
{
    if (m_browser == browser)
        return;
    // Without this the former model's session changes would still start reloads here.
    if (m_browser)
        disconnect(m_browser, nullptr, this, nullptr);
    m_browser = browser;
    if (m_browser)
        connect(m_browser, &DesktopBrowserModel::workspaceSessionStateChanged, this,
                &ChannelHistoryBlock::sessionChanged);
    Q_EMIT browserChanged();
}

void ChannelHistoryBlock::start()
{
    if (m_started || !m_browser)
        return;
    m_started = true;
    m_shownState = m_browser->workspaceSessionState();
    load();
}

void ChannelHistoryBlock::sessionChanged()
{
    if (!m_started || !m_browser)
        return;
    const WorkspaceSessionState current = m_browser->workspaceSessionState();
    // An announcement that brings the same value must stop here, because going on would wipe a PIN
    // that is shown only once.
    if (m_shownState && *m_shownState == current)
        return;
    m_shownState = current;
    // The PIN belonged to the earlier session; its creation, if under way, is abandoned.
    m_available = false;
    m_callPin.clear();
    m_pinStatus.clear();
    // The reply of an abandoned creation is dropped before it can reset this flag; left set, it
    // would make generatePin() refuse every later call.
    m_pinLoading = false;
    Q_EMIT changed();
    load();
}

void ChannelHistoryBlock::load()
{
    request(std::nullopt);
}

void ChannelHistoryBlock::setChoice(int choice, bool value)
{
    // Nothing is saved before a load has succeeded, since the save would then start from default
    // values instead of the stored choices.
    if (!switchesEnabled())
        return;
    // Works on a copy, so a failed save leaves the switches at their stored values.
    ConversationValues values = m_preferences;
    switch (choice) {
    case Calls:
        values.saveCalls = value;
        break;
    case Sms:
        values.saveSms = value;
        break;
    case IMessage:
        values.saveImessage = value;
        break;
    }
    request(values);
}

void ChannelHistoryBlock::request(const std::optional<ConversationValues> &values)
{
    if (!m_browser)
        return;
    m_loading = true;
    m_status.clear();
    Q_EMIT changed();
    const WorkspaceSessionState captured = m_browser->workspaceSessionState();
    const bool save = values.has_value();
    QPointer<ChannelHistoryBlock> self(this);
    QPointer<DesktopBrowserModel> browser(m_browser);
    m_browser->performAuthenticatedAPIRequest(conversationsPath(),
                                              save ? QStringLiteral("POST") : QStringLiteral("GET"),
                                              save ? std::optional<QByteArray>(values->toJson()) : std::nullopt, {},
                                              [self, browser, captured, save](const DesktopAPIResult &result) {
                                                  // The reply can arrive after either object is gone,
                                                  // so both pointers are tested before the browser is
                                                  // asked for its state.
                                                  if (!self || !browser || browser->workspaceSessionState() != captured)
                                                      return;
                                                  self->m_loading = false;
                                                  ConversationReply reply = evaluateConversationReply(result, save);
                                                  if (reply.preferences) {
                                                      self->m_preferences = *reply.preferences;
                                                      self->m_available = true;
                                                  } else if (!save) {
                                                      // Only a failed load takes the switches and PIN
                                                      // creation away. After a failed save the earlier
                                                      // values still hold, so the block stays available.
                                                      self->m_available = false;
                                                  }
                                                  self->m_status = reply.status;
                                                  Q_EMIT self->changed();
                                              });
}

void ChannelHistoryBlock::generatePin()
{
    if (!m_browser || m_pinLoading)
        return;
    m_pinLoading = true;
    m_pinStatus.clear();
    // The old PIN goes before the request is sent, so a failed creation leaves none on show.
    m_callPin.clear();
    Q_EMIT changed();
    const WorkspaceSessionState captured = m_browser->workspaceSessionState();
    QPointer<ChannelHistoryBlock> self(this);
    QPointer<DesktopBrowserModel> browser(m_browser);
    m_browser->performAuthenticatedAPIRequest(callPinPath(), QStringLiteral("POST"), callPinBody(), {},
                                              [self, browser, captured](const DesktopAPIResult &result) {
                                                  if (!self || !browser || browser->workspaceSessionState() != captured)
                                                      return;
                                                  self->m_pinLoading = false;
                                                  const PinReply reply = evaluatePinReply(result);
                                                  self->m_callPin = reply.pin.value_or(QString());
                                                  self->m_pinStatus = reply.status;
                                                  Q_EMIT self->changed();
                                              });
}
