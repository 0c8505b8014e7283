# Settings: the settings pane, the OpenAI key in the desktop keyring, the theme picker, the
# agent-instructions editor and the support page.
find_package(Qt6 REQUIRED COMPONENTS DBus)
find_package(Qt6Keychain REQUIRED)
# Everything that links kov-core (tests in other folders included) must see these targets.
set_target_properties(qt6keychain PROPERTIES IMPORTED_GLOBAL TRUE)
list(APPEND KOV_CORE_SOURCES
  settings/secretstore.h
  settings/systemsecretstore.cpp settings/systemsecretstore.h
  settings/openaikeychain.cpp settings/openaikeychain.h
  settings/settingsrules.cpp settings/settingsrules.h
  settings/settingscontroller.cpp settings/settingscontroller.h
  settings/supportpage.cpp settings/supportpage.h
)
list(APPEND KOV_CORE_QML
  settings/SettingsView.qml
  settings/SettingsSection.qml
  settings/SettingsCaption.qml
  settings/SettingsLabeledRow.qml
  settings/SettingsPendingSection.qml
  settings/SettingsSlot.qml
  settings/TorvaneThemePicker.qml
  settings/AgentInstructionsEditor.qml
  settings/SupportWorkspaceView.qml
)
list(APPEND KOV_CORE_LIBS Qt6::DBus qt6keychain)
