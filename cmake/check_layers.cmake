cmake_minimum_required(VERSION 3.25)
# The layers and what each may include: a folder's sources may include
# headers of the folders listed for it, and of no other of the project's.
# Within the game, the globals of each Part live with their owner, in a
# *_state.h header, and any Part may read them, as the game's Parts share
# their global state; every other include goes downwards only.
# Run as: cmake -DSOURCE_DIR=... -P check_layers.cmake
set(allowed_files files)
set(allowed_kit kit)
set(allowed_host_interface host_interface kit files)
set(allowed_pc pc host_interface kit files)
set(allowed_game/records game/records pc kit)
set(allowed_game/gfx game/gfx game/records pc kit)
set(allowed_game/ride game/ride game/gfx game/records pc kit)
set(allowed_game/app game/app game/ride game/gfx game/records pc kit)
set(allowed_hosts/headless hosts/headless host_interface kit files)
# The board's client sits beside the host interface: the hosts lend it their
# HTTP and store (board_client/board_services.h), the program runs it.
set(allowed_board_client board_client run_format files)
set(allowed_hosts/sdl hosts/sdl host_interface board_client kit files)
set(allowed_hosts/web hosts/web host_interface board_client kit files)
set(allowed_program program pc host_interface board_client hosts/headless kit files)
set(allowed_board board files)
set(project_folders files kit host_interface pc game hosts board_client program board tests tools bench fuzz)

set(failures "")
foreach(layer files kit host_interface pc game/records game/gfx game/ride game/app hosts/headless hosts/sdl hosts/web board_client program board)
  file(GLOB sources ${SOURCE_DIR}/${layer}/*.cpp ${SOURCE_DIR}/${layer}/*.h)
  foreach(source ${sources})
    if(source MATCHES "/game/app/main\\.cpp$")
      continue() # the program's entry, above every layer: it puts the game and the program together
    endif()
    file(STRINGS ${source} includes REGEX "^#include [\"<]")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include [\"<]([^\">]*)[\">].*" "\\1" header "${line}")
      if(header MATCHES "^SDL" AND NOT layer STREQUAL "hosts/sdl")
        string(APPEND failures "  ${source}: ${header} (SDL belongs to hosts/sdl)\n")
        continue()
      endif()
      # The browser's lock of a save is the one file below the host that needs it.
      if(header MATCHES "^emscripten" AND NOT layer STREQUAL "hosts/web"
         AND NOT source MATCHES "/files/file_lock_web\\.cpp$")
        string(APPEND failures "  ${source}: ${header} (the browser belongs to hosts/web)\n")
        continue()
      endif()
      string(REGEX MATCH "^[a-z_]+" first "${header}")
      if(NOT header MATCHES "/" OR NOT first IN_LIST project_folders)
        continue() # a system header
      endif()
      set(ok FALSE)
      if(layer MATCHES "^game/" AND header MATCHES "^game/(app|ride|gfx|records)/[a-z_]+_state\\.h$")
        set(ok TRUE)
      endif()
      foreach(allowed ${allowed_${layer}})
        string(LENGTH "${allowed}/" n)
        string(SUBSTRING "${header}" 0 ${n} prefix)
        if(prefix STREQUAL "${allowed}/")
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        string(APPEND failures "  ${source}: ${header}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "Includes that reach outside their layer:\n${failures}")
endif()
