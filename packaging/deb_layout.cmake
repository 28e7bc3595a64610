# Run by cpack between installing into its staging folder and building the
# Debian package: a game's program goes in /usr/games, as Debian keeps games.
foreach(staged ${CPACK_TEMPORARY_DIRECTORY} ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
  if(EXISTS "${staged}/usr/bin/farrowick")
    file(MAKE_DIRECTORY "${staged}/usr/games")
    file(RENAME "${staged}/usr/bin/farrowick" "${staged}/usr/games/farrowick")
    file(REMOVE_RECURSE "${staged}/usr/bin")
  endif()
endforeach()
