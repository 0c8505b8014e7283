# Realtime voice and huddles: the huddle records, the voice rules, the model's voice
# operations, the huddle screen and the voice companion.
list(APPEND KOV_CORE_SOURCES
  voice/huddlemodels.cpp voice/huddlemodels.h
  voice/voicerules.cpp voice/voicerules.h
  voice/desktopbrowsermodel_voice.cpp
)
list(APPEND KOV_CORE_SOURCES
  voice/huddlescreenmodel.cpp voice/huddlescreenmodel.h
)
list(APPEND KOV_CORE_QML
  voice/VoiceWorkspaceView.qml
  voice/HuddleLiveBadge.qml
  voice/HuddleAvatar.qml
  voice/HuddleTurnRow.qml
  voice/HuddleEmptyState.qml
  voice/HuddleSignal.qml
  voice/HuddleControlLabel.qml
  voice/TorvaneHorizontalDivider.qml
)
list(APPEND KOV_CORE_QML
  voice/VoiceCompanionView.qml
)
