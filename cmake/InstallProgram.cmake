# SPDX-License-Identifier: MIT
# A program installed into bin/. A stripped install (cmake --install --strip, cpack) leaves out
# the compiler's .comment and .note sections too, as a distribution's strip does.
function(bookview_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\")
    endif()")
endfunction()
