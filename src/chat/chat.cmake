# The built-in chat page, conversation history sync and the direct OpenAI path.
list(APPEND KOV_ROOM_SOURCES
  chat/chatpage.cpp chat/chatpage.h
  chat/conversationrules.cpp chat/conversationrules.h
  chat/desktopbrowsermodel_chat.cpp
  chat/desktopbrowsermodel_history.cpp
  chat/desktopbrowsermodel_openai.cpp
  chat/localopenaiservice.cpp chat/localopenaiservice.h
  chat/openaikeychain.cpp chat/openaikeychain.h
  chat/openaikeysource.h
  chat/openairules.cpp chat/openairules.h
)
# The page's own files, assembled into one HTML text by ChatPage.
list(APPEND KOV_ROOM_RESOURCES
  chat/page/chat.html
  chat/page/chat.css
  chat/page/desktopactions.js
  chat/page/eventstream.js
  chat/page/markdown.js
  chat/page/mentions.js
  chat/page/packscope.js
  chat/page/renderrules.js
  chat/page/pagestate.js
  chat/page/renderer.js
  chat/page/runfollower.js
  chat/page/composer.js
  chat/page/packmode.js
  chat/page/chat.js
  chat/page/connector-logos.txt
)
list(APPEND KOV_ROOM_SOURCES chat/chatpagehooks.cpp chat/chatpagehooks.h)
list(APPEND KOV_ROOM_SOURCES chat/chatpagepreload.cpp chat/chatpagepreload.h)
