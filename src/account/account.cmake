# Account: session state machine, sign-in, preferences and the sign-in form.
list(APPEND KOV_ROOM_SOURCES
  account/sessionenvelope.cpp account/sessionenvelope.h
  account/sessionrules.cpp account/sessionrules.h
)
# Sign-in, sign-out and the preferences sync.
list(APPEND KOV_ROOM_SOURCES
  account/authrules.cpp account/authrules.h
  account/preferencerules.cpp account/preferencerules.h
  account/securerandom.cpp account/securerandom.h
)
list(APPEND KOV_ROOM_SOURCES
  account/desktopbrowsermodel_session.cpp
)
list(APPEND KOV_ROOM_SOURCES
  account/desktopbrowsermodel_auth.cpp
  account/desktopbrowsermodel_preferences.cpp
)
# The sign-in form.
list(APPEND KOV_ROOM_SOURCES
  account/desktopauthenticationform.cpp account/desktopauthenticationform.h
)
