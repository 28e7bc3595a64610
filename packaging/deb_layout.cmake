# Run by cpack between installing into its staging folder and building the
# Debian packages: the game's program goes in /usr/games, as Debian keeps
# games. The board's programs stay in /usr/bin (packages.cmake says why).
foreach(staged ${CPACK_TEMPORARY_DIRECTORY} ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
  # The game's component has a folder of its own in the staging folder.
  file(GLOB games "${staged}/usr/bin/farrowick" "${staged}/*/usr/bin/farrowick")
  foreach(game ${games})
    get_filename_component(bin "${game}" DIRECTORY)
    get_filename_component(usr "${bin}" DIRECTORY)
    file(MAKE_DIRECTORY "${usr}/games")
    file(RENAME "${game}" "${usr}/games/farrowick")
    file(GLOB left "${bin}/*")
    if(NOT left)
      file(REMOVE_RECURSE "${bin}")
    endif()
  endforeach()
endforeach()
