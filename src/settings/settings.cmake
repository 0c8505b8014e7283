# Settings: the settings pane (saving the OpenAI key through the chat room's key store), the
# theme picker, the agent-instructions editor and the support page.
list(APPEND KOV_CORE_SOURCES
  settings/settingsrules.cpp settings/settingsrules.h
  settings/settingscontroller.cpp settings/settingscontroller.h
  settings/supportpage.cpp settings/supportpage.h
)
