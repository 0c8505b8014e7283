# A room of its own: a static library with its QML module, for rooms that stand above the core.
#
#   kov_add_room(<room> URI <Kov.Name> [SOURCES ...] [QML ...] [RESOURCES ...] [LIBS ...])
#
# Builds kov-<room> from the calling folder (src/<room>/CMakeLists.txt), with QML module <URI>
# whose files keep their folder-relative names. The room links the core (the floors below it)
# and whatever LIBS it names, never the shell. Every program that loads QML (the client and
# each test, through kov-core-app) links the room and imports its static plugin, so QML
# anywhere may `import <URI>` or load one of its files by address,
# "qrc:/qt-project.org/imports/<URI as a path>/<File>.qml". The module's files sit under Qt's
# built-in resource import path, so every engine finds the module without an import path of
# ours. Its files compile ahead of time against the core's types and the design system, which
# stand in the build's qml folder; a room that imports another room's module adds the build
# order itself (add_dependencies).
function(kov_add_room room)
  cmake_parse_arguments(ARG "" "URI" "SOURCES;QML;RESOURCES;LIBS" ${ARGN})
  if(NOT ARG_URI)
    message(FATAL_ERROR "kov_add_room(${room}): URI is required")
  endif()
  set(target kov-${room})
  string(REPLACE "." "/" uri_path "${ARG_URI}")

  qt_add_library(${target} STATIC ${ARG_SOURCES})
  # Qt 6.4's type registrar includes headers by file name alone.
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC kov-core ${ARG_LIBS})
  kov_enable_warnings(${target})
  qt_add_qml_module(${target}
    URI ${ARG_URI}
    VERSION 1.0
    RESOURCE_PREFIX /qt-project.org/imports
    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${uri_path}
    IMPORTS Kov Kov.Design
    IMPORT_PATH ${CMAKE_BINARY_DIR}/qml
    QML_FILES ${ARG_QML}
    RESOURCES ${ARG_RESOURCES}
  )
  # Linking the core orders the build after it; the design system's module must stand too.
  add_dependencies(${target} kov-design)
  kov_reuse_core_headers(${target})

  kov_add_room_plugin_import(${target} ${ARG_URI})
endfunction()

# Links <target>'s static QML plugin into every program (through kov-core-app), with the
# import of the plugin compiled once.
function(kov_add_room_plugin_import target uri)
  string(REPLACE "." "_" plugin_class "${uri}")
  set(import_source ${CMAKE_CURRENT_BINARY_DIR}/${target}-pluginimport.cpp)
  file(CONFIGURE OUTPUT ${import_source} CONTENT
    "#include <QtQml/qqmlextensionplugin.h>\nQ_IMPORT_QML_PLUGIN(${plugin_class}Plugin)\n")
  add_library(${target}-pluginimport OBJECT ${import_source})
  target_link_libraries(${target}-pluginimport PRIVATE Qt6::Qml)
  target_link_libraries(kov-core-app INTERFACE ${target} ${target}plugin)
  target_sources(kov-core-app INTERFACE $<TARGET_OBJECTS:${target}-pluginimport>)
endfunction()

# The QML of a room whose C++ compiles into the core (the host model or the shell's C++ calls
# it), as module <URI> of its own under Qt's resource import path; its files reach the core's
# C++ types through `import Kov`.
#
#   kov_add_room_qml(<room> URI <Kov.Name> QML ... [ROOMS <rooms whose modules its QML imports>])
#
# The module has no C++ types, so it has no plugin: the engine reads its qmldir from the
# resources, which every program links through kov-core-app. A plugin and its import would add
# three compiled files per room that register nothing. ROOMS orders the build, so that the
# modules its files import stand before they compile.
function(kov_add_room_qml room)
  cmake_parse_arguments(ARG "" "URI" "QML;ROOMS" ${ARGN})
  if(NOT ARG_URI)
    message(FATAL_ERROR "kov_add_room_qml(${room}): URI is required")
  endif()
  set(target kov-${room})
  string(REPLACE "." "/" uri_path "${ARG_URI}")

  qt_add_library(${target} STATIC)
  target_link_libraries(${target} PUBLIC kov-core)
  qt_add_qml_module(${target}
    URI ${ARG_URI}
    VERSION 1.0
    RESOURCE_PREFIX /qt-project.org/imports
    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${uri_path}
    IMPORTS Kov Kov.Design
    # The core's module and the other rooms' stand in the build's qml folder: the files compile
    # against their types ahead of time, as they did inside the core's module.
    IMPORT_PATH ${CMAKE_BINARY_DIR}/qml
    NO_PLUGIN
    QML_FILES ${ARG_QML}
  )
  add_dependencies(${target} kov-design)
  foreach(used IN LISTS ARG_ROOMS)
    add_dependencies(${target} kov-${used})
  endforeach()
  target_link_libraries(kov-core-app INTERFACE ${target})
endfunction()
