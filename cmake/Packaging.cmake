# SPDX-License-Identifier: MIT
# `cpack -G DEB` in the build directory: one package with both programs, their man pages and
# the documentation, lintian-clean (.ci/run checks it). The Depends line is worked out from the
# installed programs' shared libraries (dpkg-shlibdeps), so it names exactly what they link.
set(BOOKVIEW_MAINTAINER "the bookview authors <bookview@bookview.example>"
    CACHE STRING "Who answers for the package: its Maintainer, the changelog's signature")
set(BOOKVIEW_HOMEPAGE "https://bookview.example/" CACHE STRING "The project's home page")

set(CPACK_PACKAGE_NAME bookview)
set(CPACK_PACKAGE_VENDOR "the bookview authors")
set(CPACK_PACKAGE_CONTACT "${BOOKVIEW_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${BOOKVIEW_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "terminal viewer for electronic books built into the program")
# CPack puts the summary first and gives each line of this its leading blank (an empty line
# becomes " ."); the lines stay within 80 columns.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "bookview is an electronic book: one program that carries exactly one book
inside itself and shows it on an 80-column text screen in any terminal. The
reader pages and scrolls, also sideways, changes between 19 colour schemes,
jumps to a section from the contents menu, searches the book, sends text to a
file, prints it on PCL laser or ESC/P dot-matrix printers, and runs the
programs that lines of the book link to.

mkbook makes a new viewer for a book written in Markdown or in its own plain
source format: a copy of bookview that carries the new book and runs on any
Linux without libraries.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# P prints through lp where it is installed.
set(bv_suggests "cups-client")

# The static viewer carries the C library and the curses libraries: Built-Using names their
# source packages and versions, as the C library's licence wants for a program linked with it.
# CPack has no variable for the field, so it follows the Suggests line.
find_program(BV_DPKG_QUERY dpkg-query)
get_target_property(bv_static_curses bookview BV_STATIC_CURSES)
if(BV_DPKG_QUERY AND bv_static_curses AND NOT BOOKVIEW_SANITIZE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libc.a
                  OUTPUT_VARIABLE bv_libc OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(bv_built_using "")
  foreach(archive IN ITEMS ${bv_libc} ${BV_NCURSESW_STATIC})
    get_filename_component(archive ${archive} REALPATH)
    execute_process(COMMAND ${BV_DPKG_QUERY} -S ${archive} OUTPUT_VARIABLE owner
                    RESULT_VARIABLE failed ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(failed)
      continue()
    endif()
    string(REGEX REPLACE ":.*" "" owner "${owner}")
    execute_process(COMMAND ${BV_DPKG_QUERY} -W "-f=\${source:Package} (= \${source:Version})"
                            ${owner}
                    OUTPUT_VARIABLE source OUTPUT_STRIP_TRAILING_WHITESPACE)
    list(APPEND bv_built_using "${source}")
  endforeach()
  if(bv_built_using)
    list(JOIN bv_built_using ", " bv_built_using)
    string(APPEND bv_suggests "\nBuilt-Using: ${bv_built_using}")
  endif()
endif()
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "${bv_suggests}")

# What a package carries besides the programs: the copyright in the machine-readable form, the
# changelog compressed, and the reasons for the findings lintian makes of a static program.
configure_file(packaging/copyright.in copyright @ONLY)
configure_file(packaging/changelog.in changelog @ONLY)
bookview_gzip(${CMAKE_BINARY_DIR}/changelog changelog compressed_changelog)
install(FILES ${CMAKE_BINARY_DIR}/copyright ${compressed_changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME bookview)
include(CPack)
