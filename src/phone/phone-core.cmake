# Agent phone, the part the host model itself calls: the line's records and wire formats, the
# reply and merge rules, and the model's phone operations. It compiles into the core, which
# cannot link the phone room's own library (src/phone/CMakeLists.txt).
list(APPEND KOV_CORE_SOURCES
  phone/phonemodels.cpp phone/phonemodels.h
  phone/phonerules.cpp phone/phonerules.h
  phone/desktopbrowsermodel_phone.cpp
)
