# Agent phone, the part the host model itself calls: the model's phone operations. It compiles
# into the core, which cannot link the phone room's own library (src/phone/CMakeLists.txt).
# The line's records and wire formats are the foundation's (foundation/phonemodels.*), the
# reply and merge rules the host's (host/phonerules.*), since the model publishes and uses them.
list(APPEND KOV_CORE_SOURCES
  phone/desktopbrowsermodel_phone.cpp
)
