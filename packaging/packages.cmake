# What is installed, and the two Debian packages made of it from one build
# (cpack -G DEB): farrowick, the game, which needs no server library, and
# farrowick-board, the board's server with its verifier, config file and
# systemd unit, which does not need the game. Each install() names its
# component; each package's Depends comes from its own programs (shlibdeps).
include(GNUInstallDirs)

# Man pages and changelogs are installed compressed, as Debian keeps them.
function(farrowick_gzipped source output target)
  add_custom_command(
    OUTPUT ${output}
    COMMAND gzip -9 -n -c ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${source}")
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

# The game: its program (moved to /usr/games by deb_layout.cmake), man page,
# desktop entry and icons.
install(TARGETS farrowick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
set(MAN_PAGE_GZ ${CMAKE_BINARY_DIR}/farrowick.6.gz)
farrowick_gzipped(${CMAKE_SOURCE_DIR}/packaging/farrowick.6 ${MAN_PAGE_GZ} man_page)
install(FILES ${MAN_PAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/farrowick.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT game)
install(DIRECTORY ${ICON_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons COMPONENT game)

# The board: farrowick-board in /usr/bin, not /usr/games, since it is a
# server that an operator runs (and any user may, on a store of their own),
# and farrowick-verify beside it, where the board looks for its verifier.
install(TARGETS farrowick-board RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT board)
set(BOARD_MAN_PAGE_GZ ${CMAKE_BINARY_DIR}/farrowick-board.6.gz)
farrowick_gzipped(${CMAKE_SOURCE_DIR}/packaging/farrowick-board.6 ${BOARD_MAN_PAGE_GZ} board_man_page)
install(FILES ${BOARD_MAN_PAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT board)
if(TARGET farrowick-verify)
  install(TARGETS farrowick-verify RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT board)
  set(VERIFY_MAN_PAGE_GZ ${CMAKE_BINARY_DIR}/farrowick-verify.6.gz)
  farrowick_gzipped(${CMAKE_SOURCE_DIR}/packaging/farrowick-verify.6 ${VERIFY_MAN_PAGE_GZ} verify_man_page)
  install(FILES ${VERIFY_MAN_PAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT board)
endif()
# Its config file (a conffile: an upgrade keeps the operator's changes) and
# its systemd unit, at the absolute places Debian keeps them.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/board.conf DESTINATION /etc/farrowick-board COMPONENT board)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/farrowick-board.service DESTINATION /usr/lib/systemd/system
        COMPONENT board)
install(FILES ${CMAKE_SOURCE_DIR}/docs/board-operations.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/farrowick-board
        COMPONENT board)

# Each package's copyright and changelog, in its own doc folder.
set(CHANGELOG_GZ ${CMAKE_BINARY_DIR}/changelog.gz)
farrowick_gzipped(${CMAKE_SOURCE_DIR}/packaging/changelog ${CHANGELOG_GZ} changelog)
foreach(component game board)
  set(package farrowick)
  if(component STREQUAL "board")
    set(package farrowick-board)
  endif()
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CHANGELOG_GZ}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_PACKAGE_NAME farrowick)
set(CPACK_PACKAGE_VENDOR "The Farrowick developers")
set(CPACK_PACKAGE_CONTACT "The Farrowick developers <maintainers@users.noreply.c-seed-eda51e42.example>")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game board)
set(CPACK_DEBIAN_PACKAGE_SOURCE farrowick)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/deb_layout.cmake)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME farrowick)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_COMPONENT_GAME_DESCRIPTION
    "Stunt-bike game in the style of the mid-1990s PC\nRide ramps, spin flips in the air and land them.\nFarrowick draws in 800 x 600 with 256 colours, beeps on the PC speaker and\nkeeps its records in a small text file.")

set(CPACK_DEBIAN_BOARD_PACKAGE_NAME farrowick-board)
# bubblewrap makes the verifier's sandbox (board/verifier_sandbox.cpp); the
# libraries' packages come from shlibdeps.
set(CPACK_DEBIAN_BOARD_PACKAGE_DEPENDS bubblewrap)
# A server of the network, and no game: Debian's games section is for games.
set(CPACK_DEBIAN_BOARD_PACKAGE_SECTION net)
set(CPACK_COMPONENT_BOARD_DESCRIPTION
    "Leaderboard server for Farrowick that replays every run\nfarrowick-board serves Farrowick's site and its board, and lists a run only\nonce its own verifier, farrowick-verify, has played it again in a sandbox.\nIt keeps the board in SQLite or in PostgreSQL, which several front ends and\nworkers may share. A systemd unit runs it with the settings of\n/etc/farrowick-board/board.conf.")
# The conffile and the scripts that tell systemd of the unit, as
# dh_installsystemd would.
set(CPACK_DEBIAN_BOARD_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/board-control/conffiles ${CMAKE_SOURCE_DIR}/packaging/board-control/postinst
    ${CMAKE_SOURCE_DIR}/packaging/board-control/prerm ${CMAKE_SOURCE_DIR}/packaging/board-control/postrm)
include(CPack)
