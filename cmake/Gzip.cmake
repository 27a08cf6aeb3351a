# SPDX-License-Identifier: MIT
# A file compressed as distributions ship man pages and changelogs: gzip -n9, with neither the
# file's name nor its time inside, so that two builds give the same bytes. `out_var` gets the
# path of NAME.gz in the current binary directory, which the build makes.
find_program(BV_GZIP gzip REQUIRED)

function(bookview_gzip source name out_var)
  set(plain ${CMAKE_CURRENT_BINARY_DIR}/${name})
  add_custom_command(
    OUTPUT ${plain}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${plain}
    COMMAND ${BV_GZIP} -n9 -f ${plain}
    DEPENDS ${source}
    VERBATIM)
  add_custom_target(gzip_${name} ALL DEPENDS ${plain}.gz)
  set(${out_var} ${plain}.gz PARENT_SCOPE)
endfunction()
