# A module of the client: a shared library the client opens at run time (RuntimeLibrary's
# ClientModule) instead of linking, for code whose libraries few sessions need. It is built into
# lib/kov of the build tree, a sibling of every program's folder, and built with the core, so
# that every program that can open it finds it. Tests may link it like any library.
function(kov_add_client_module name)
  qt_add_library(${name} SHARED ${ARGN})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/kov)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  kov_enable_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY KOV_CLIENT_MODULES ${name})
endfunction()

# A helper program of the client: an executable the client starts (never links), built into
# lib/kov beside the client modules and with the core, so that every program finds it at
# <its folder>/../lib/kov/<name> (SandboxedHelper::path).
function(kov_add_client_helper name)
  qt_add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/kov)
  kov_enable_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY KOV_CLIENT_MODULES ${name})
endfunction()
