# The Linux layer behind interfaces (window system, desktop hand-off, keychain).
list(APPEND KOV_CORE_SOURCES
  platform/desktoplauncher.cpp platform/desktoplauncher.h
  platform/microphoneauthorization.cpp platform/microphoneauthorization.h
)
