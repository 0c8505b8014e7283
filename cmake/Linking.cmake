# How the client's code is compiled and linked, for its memory. The client is one executable
# holding every room, its compiled QML and its resources, mapped by this process alone: the
# kernel maps the file in large pieces around each page a launch touches, so nearly the whole
# file ends up resident, unique to the client, whatever share of it runs.
#
# - The client's own code (everything under src/, which applies KOV_CLIENT_COMPILE_OPTIONS) is
#   optimised for size in the optimised builds: it is glue between Qt, the web engine and the
#   service, whose time is spent in their libraries; -Os makes its code about 45% smaller
#   (the executable 2.3 MB smaller). Each
#   function and object gets a section of its own, so that --gc-sections drops what no program
#   reaches. Tests, the stand-in and the benchmarks' own sources compile as before.
# - Relative relocations are packed (RELR, where the linker has it): the loader reads a few
#   kilobytes at start instead of about 280 KB of relocation entries.
option(KOV_SMALL_CLIENT "Optimise the client's code for size and drop what no program reaches" ON)
set(KOV_CLIENT_COMPILE_OPTIONS)
if(KOV_SMALL_CLIENT)
  set(KOV_CLIENT_COMPILE_OPTIONS $<$<NOT:$<CONFIG:Debug>>:-Os> -ffunction-sections -fdata-sections)
  add_link_options(LINKER:--gc-sections)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" KOV_LINKER_PACKS_RELOCATIONS)
  if(KOV_LINKER_PACKS_RELOCATIONS)
    add_link_options(LINKER:-z,pack-relative-relocs)
  endif()
endif()
