# Run by cpack between installing into its staging folder and building the
# Debian package: a game's programs go in /usr/games, as Debian keeps games
# (the board's server beside the game, which it calls to verify runs).
foreach(staged ${CPACK_TEMPORARY_DIRECTORY} ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
  if(EXISTS "${staged}/usr/bin/farrowick")
    file(MAKE_DIRECTORY "${staged}/usr/games")
    foreach(program farrowick farrowick-board)
      if(EXISTS "${staged}/usr/bin/${program}")
        file(RENAME "${staged}/usr/bin/${program}" "${staged}/usr/games/${program}")
      endif()
    endforeach()
    file(REMOVE_RECURSE "${staged}/usr/bin")
  endif()
endforeach()
