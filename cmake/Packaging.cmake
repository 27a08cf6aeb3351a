# SPDX-License-Identifier: MIT
# `cpack -G DEB` in the build directory: one package with both programs, their man pages and
# the documentation. The Depends line is worked out from the installed programs' shared
# libraries (dpkg-shlibdeps), so it names exactly what they link.
set(CPACK_PACKAGE_NAME bookview)
set(CPACK_PACKAGE_VENDOR "bookview")
set(CPACK_PACKAGE_CONTACT "bookview maintainers <bookview@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "terminal viewer for books built into the program")
set(CPACK_PACKAGE_DESCRIPTION "bookview shows the one book it carries in any terminal: paging, \
the contents menu, search, text output and printing. mkbook makes a new viewer from a book's \
source.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://localhost/bookview")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
