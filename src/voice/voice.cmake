# Voice: dictation into the chat (the recogniser, the microphone and the model's operations).
find_package(Qt6 REQUIRED COMPONENTS Multimedia GLOBAL)
find_package(PkgConfig REQUIRED)
pkg_check_modules(POCKETSPHINX REQUIRED pocketsphinx)
# Debian's pocketsphinx.pc names an include folder that the packages do not install.
set(_kov_sphinx_includes)
foreach(_dir IN LISTS POCKETSPHINX_INCLUDE_DIRS)
  if(IS_DIRECTORY ${_dir})
    list(APPEND _kov_sphinx_includes ${_dir})
  endif()
endforeach()
add_library(kov-pocketsphinx INTERFACE)
target_include_directories(kov-pocketsphinx SYSTEM INTERFACE ${_kov_sphinx_includes})
# Headers only: the library is opened at run time, on the first dictation.
list(APPEND KOV_ROOM_SOURCES
  voice/dictationrules.cpp voice/dictationrules.h
  voice/speechrecognizer.h
  voice/microphonecapture.h
  voice/speechaudio.cpp voice/speechaudio.h
  voice/pocketsphinxrecognizer.cpp voice/pocketsphinxrecognizer.h
  voice/desktopbrowsermodel_dictation.cpp
)
list(APPEND KOV_ROOM_LIBS kov-pocketsphinx)
# The microphone through Qt Multimedia, a module of its own (see microphonecapture.h).
kov_add_client_module(kov-microphone
  voice/microphonemodule.cpp voice/microphonecapture.h
  voice/speechpcm.cpp voice/speechpcm.h)
target_link_libraries(kov-microphone PUBLIC Qt6::Core Qt6::Multimedia)
# Realtime voice and huddles: the huddle records, the voice rules, the model's voice
# operations, the huddle screen and the voice companion.
list(APPEND KOV_ROOM_SOURCES
  voice/voicerules.cpp voice/voicerules.h
  voice/desktopbrowsermodel_voice.cpp
)
list(APPEND KOV_ROOM_SOURCES
  voice/huddlescreenmodel.cpp voice/huddlescreenmodel.h
  voice/huddlelistmodel.cpp voice/huddlelistmodel.h
)
list(APPEND KOV_ROOM_SOURCES voice/voicesession.cpp voice/voicesession.h)
list(APPEND KOV_ROOM_SOURCES voice/dictationsession.cpp voice/dictationsession.h)
