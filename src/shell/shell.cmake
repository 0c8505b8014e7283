# Application shell: process entry, window, root view and menus.
list(APPEND KOV_ROOM_SOURCES
  shell/application.cpp shell/application.h
  shell/applicationmodel.cpp shell/applicationmodel.h
  shell/focusscroller.cpp shell/focusscroller.h
  shell/tooltipcloser.cpp shell/tooltipcloser.h
  shell/launcharguments.cpp shell/launcharguments.h
  shell/rootcontroller.cpp shell/rootcontroller.h
  shell/shellcontext.cpp shell/shellcontext.h
  shell/singleinstance.cpp shell/singleinstance.h
  shell/websandbox.cpp shell/websandbox.h
  shell/windowfit.cpp shell/windowfit.h
  shell/windowpresenter.cpp shell/windowpresenter.h
)
