# SPDX-License-Identifier: MIT
include(CheckCXXSourceCompiles)
include(CheckCXXSourceRuns)

# bookview_link_static(TARGET ORDER_FILE ORDER_SCRIPT CURSES_ARCHIVES...): links TARGET as one
# static program.
#
# Position-independent where the toolchain links it so (the compiler's objects, the C library's
# start-up and the curses archives all made for it), so that the book program is loaded at a
# random address as every other program of the system; else at the fixed address of a plain
# static program.
#
# Where lld is there (and BOOKVIEW_CODE_ORDER is on), the functions and data listed in
# ORDER_FILE go first in the image, side by side (and ORDER_SCRIPT puts what else the linker
# makes for them beside them): the kernel maps a program's file 64 KB at a
# time around each page touched, so the few hundred functions a reading session runs, strewn
# over the image, would bring all of it into memory. GNU ld has no way to order them.
function(bookview_link_static target order_file order_script)
  set(curses_archives ${ARGN})
  set(CMAKE_REQUIRED_LIBRARIES ${curses_archives})
  set(probe [[
#include <term.h>
int main() { int error = 0; return setupterm("vt100", 1, &error); }]])
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  check_cxx_source_compiles("${probe}" BV_STATIC_PIE)
  if(BV_STATIC_PIE)
    set(link -static-pie)
  else()
    set(link -static)
  endif()

  if(BOOKVIEW_CODE_ORDER)
    set(order -fuse-ld=lld -Wl,--symbol-ordering-file=${order_file}
              -Wl,--no-warn-symbol-ordering -Wl,-T,${order_script})
    set(CMAKE_REQUIRED_LINK_OPTIONS ${link} ${order})
    check_cxx_source_compiles("${probe}" BV_CODE_ORDER)
    if(BV_CODE_ORDER)
      list(APPEND link ${order})
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${order_file} ${order_script})
    endif()
  endif()

  # The program puts its own addresses right at start-up; in the packed form of those
  # relocations that costs fewer instructions and the file is smaller. Run once, for the C
  # library must know that form. lld has its own spelling of the option (and warns of the
  # other one instead of failing).
  if(BV_STATIC_PIE)
    if(BV_CODE_ORDER)
      set(pack -Wl,--pack-dyn-relocs=relr)
      set(packed BV_PACKED_RELOCATIONS_LLD)
    else()
      set(pack -Wl,-z,pack-relative-relocs)
      set(packed BV_PACKED_RELOCATIONS)
    endif()
    set(CMAKE_REQUIRED_LINK_OPTIONS ${link} ${pack})
    check_cxx_source_runs([[
static const char* const kWords[] = {"one", "two", "three"};
int main(int argc, char**) { return kWords[argc][0] == 't' ? 0 : 1; }]] ${packed})
    if(${packed})
      list(APPEND link ${pack})
    endif()
  endif()
  target_link_options(${target} PRIVATE ${link})
endfunction()
