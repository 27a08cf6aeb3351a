# SPDX-License-Identifier: MIT
# Headers are included by their path from the top of the tree ("book/image.h"). Giving every
# target that top directory would let any target include any folder's header; instead each
# folder is reachable through a directory of its own in the build tree that holds nothing but a
# link to that folder, and only targets that link the folder's library get it.
# The folder is the current source directory unless a third argument names another.
function(bookview_folder_headers target scope)
  set(source ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARGC GREATER 2)
    set(source ${ARGV2})
  endif()
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${source})
  set(root ${CMAKE_BINARY_DIR}/folder-headers/${folder})
  set(link ${root}/${folder})
  if(NOT IS_SYMLINK ${link})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${source} ${link} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()
