// The built-in chat page of the agent route.

#include "host/desktopbrowsermodel.h"

#include "chat/chatpage.h"

QString DesktopBrowserModel::desktopChatHTML()
{
    return ChatPage::html();
}
