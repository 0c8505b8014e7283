# A room of its own: a static library with its QML module, for every room above the host.
#
#   kov_add_room(<room> URI <Kov.Name> [MODEL] [SOURCES ...] [QML ...] [RESOURCES ...]
#                [LIBS ...] [ROOMS ...])
#
# Builds kov-<room> from the calling folder (src/<room>/CMakeLists.txt), with QML module <URI>,
# which registers the room's C++ types and holds its QML files under their folder-relative
# names. The room links the host (kov-host, with the platform and the foundation below it) and whatever LIBS it names (the feature
# rooms it may use), never the shell. MODEL marks a room that defines operations of the host's
# model (its desktopbrowsermodel_<room>.cpp): the model's definition closes only with it, so it
# joins the link group of kov-model (src/CMakeLists.txt). ROOMS names the rooms whose modules
# its QML imports without linking them, so that they stand before its files compile.
#
# Every program that loads QML (the client and each test, through kov-core-app) links the room
# and imports its static plugin, so QML anywhere may `import <URI>` or load one of its files by
# address, "qrc:/qt-project.org/imports/<URI as a path>/<File>.qml". The module's files sit under
# Qt's built-in resource import path, so every engine finds the module without an import path
# of ours. Its files compile ahead of time against the core's types, the design system and the
# rooms it links or names, which stand in the build's qml folder.
function(kov_add_room room)
  cmake_parse_arguments(ARG "MODEL" "URI" "SOURCES;QML;RESOURCES;LIBS;ROOMS" ${ARGN})
  if(NOT ARG_URI)
    message(FATAL_ERROR "kov_add_room(${room}): URI is required")
  endif()
  set(target kov-${room})
  string(REPLACE "." "/" uri_path "${ARG_URI}")

  qt_add_library(${target} STATIC ${ARG_SOURCES})
  # Qt 6.4's type registrar includes headers by file name alone.
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC kov-host ${ARG_LIBS})
  kov_enable_warnings(${target})
  # The modules of the rooms it links or names, whose types its own types and files use.
  set(dependencies)
  foreach(used IN LISTS ARG_LIBS ARG_ROOMS)
    if(NOT used MATCHES "^kov-")
      set(used kov-${used})
    endif()
    if(TARGET ${used})
      get_target_property(used_uri ${used} KOV_QML_URI)
      if(used_uri)
        list(APPEND dependencies ${used_uri})
      endif()
    endif()
  endforeach()
  qt_add_qml_module(${target}
    URI ${ARG_URI}
    VERSION 1.0
    RESOURCE_PREFIX /qt-project.org/imports
    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${uri_path}
    IMPORTS Kov Kov.Design
    DEPENDENCIES ${dependencies}
    IMPORT_PATH ${CMAKE_BINARY_DIR}/qml
    QML_FILES ${ARG_QML}
    RESOURCES ${ARG_RESOURCES}
  )
  set_target_properties(${target} PROPERTIES KOV_QML_URI ${ARG_URI})
  # Linking the core and LIBS orders the build after them; the design system's module and the
  # modules of ROOMS must stand too.
  add_dependencies(${target} kov-design)
  foreach(used IN LISTS ARG_ROOMS)
    add_dependencies(${target} kov-${used})
  endforeach()
  kov_reuse_core_headers(${target})
  if(ARG_MODEL)
    set_property(GLOBAL APPEND PROPERTY KOV_MODEL_ROOMS ${target})
  endif()

  kov_add_plugin_import(${target} ${ARG_URI})
endfunction()

# Links <target> and its static QML plugin into every program (through kov-core-app). The
# plugin's import is one line of the one generated source that imports every module's plugin
# (src/CMakeLists.txt), compiled once for every program.
function(kov_add_plugin_import target uri)
  string(REPLACE "." "_" plugin_class "${uri}")
  set_property(GLOBAL APPEND PROPERTY KOV_QML_PLUGINS ${plugin_class}Plugin)
  target_link_libraries(kov-core-app INTERFACE ${target} ${target}plugin)
endfunction()

# A floor below the rooms (platform, host): a static library of its own, made in its folder from
# the lists that src/CMakeLists.txt read (kov_room_files: KOV_<ROOM>_SOURCES, _RESOURCES and
# _LIBS), linking the floor below it alone, with its QML module <URI> (its C++ types and its QML
# files, `import <URI>`).
#
#   kov_add_floor(<room> URI <Kov.Name> BELOW <the floor below's library>
#                 [RESOURCE_PREFIX <prefix of its page resources>] [QML ...])
#
# Its page resources keep the addresses the C++ reads, ":<prefix>/<path in its folder>".
function(kov_add_floor room)
  cmake_parse_arguments(ARG "" "URI;BELOW;RESOURCE_PREFIX" "QML" ${ARGN})
  if(NOT ARG_URI OR NOT ARG_BELOW)
    message(FATAL_ERROR "kov_add_floor(${room}): URI and BELOW are required")
  endif()
  set(target kov-${room})
  string(TOUPPER "${room}" upper)
  string(REPLACE "." "/" uri_path "${ARG_URI}")

  qt_add_library(${target} STATIC ${KOV_${upper}_SOURCES})
  # Qt 6.4's type registrar includes headers by file name alone.
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_BELOW} ${KOV_${upper}_LIBS})
  kov_enable_warnings(${target})
  qt_add_qml_module(${target}
    URI ${ARG_URI}
    VERSION 1.0
    RESOURCE_PREFIX /qt-project.org/imports
    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${uri_path}
    IMPORTS Kov Kov.Design
    IMPORT_PATH ${CMAKE_BINARY_DIR}/qml
    QML_FILES ${ARG_QML}
  )
  set_target_properties(${target} PROPERTIES KOV_QML_URI ${ARG_URI})
  add_dependencies(${target} kov-design)
  kov_reuse_core_headers(${target})
  if(KOV_${upper}_RESOURCES)
    if(NOT ARG_RESOURCE_PREFIX)
      message(FATAL_ERROR "kov_add_floor(${room}): its resources need RESOURCE_PREFIX")
    endif()
    # Named from its folder, so that each keeps its path under the prefix.
    set(resources)
    foreach(resource IN LISTS KOV_${upper}_RESOURCES)
      file(RELATIVE_PATH resource ${CMAKE_CURRENT_SOURCE_DIR} ${resource})
      list(APPEND resources ${resource})
    endforeach()
    qt_add_resources(${target} ${target}-pages PREFIX ${ARG_RESOURCE_PREFIX} FILES ${resources})
  endif()
  kov_add_plugin_import(${target} ${ARG_URI})
endfunction()

# Reads a room's file lists (<room>/<name>.cmake, paths relative to src/, appending to
# KOV_ROOM_SOURCES, KOV_ROOM_RESOURCES and KOV_ROOM_LIBS) into KOV_<ROOM>_SOURCES,
# KOV_<ROOM>_RESOURCES (absolute) and KOV_<ROOM>_LIBS, for the room's CMakeLists.txt. Called
# from src/, so that the helper targets a list defines (the microphone module, the attachment
# reader) keep their paths.
macro(kov_room_files room)
  set(KOV_ROOM_SOURCES)
  set(KOV_ROOM_RESOURCES)
  set(KOV_ROOM_LIBS)
  foreach(_kov_list IN ITEMS ${ARGN})
    include(${_kov_list})
  endforeach()
  string(TOUPPER "${room}" _kov_room)
  list(TRANSFORM KOV_ROOM_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  list(TRANSFORM KOV_ROOM_RESOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set(KOV_${_kov_room}_SOURCES ${KOV_ROOM_SOURCES})
  set(KOV_${_kov_room}_RESOURCES ${KOV_ROOM_RESOURCES})
  set(KOV_${_kov_room}_LIBS ${KOV_ROOM_LIBS})
endmacro()
