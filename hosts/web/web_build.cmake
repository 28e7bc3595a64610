# The browser's build (emcmake): the page and the program in site/, a folder
# for any static web server; the same program for Node; the golden runs
# under Node, run by ctest.
set(FARROWICK_SITE ${CMAKE_BINARY_DIR}/site)
# The game's loops wait on the emulated clock; ASYNCIFY lets the one wait
# for real time (the host's pacing) give the browser its turn.
# exit_status.js hands main's status on past those waits. The page's
# deflate (host_services.js) is waited for in the same way.
set(FARROWICK_HOST_SERVICES ${CMAKE_SOURCE_DIR}/hosts/web/host_services.js)
set(FARROWICK_WEB_LINK -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 "-sASYNCIFY_IMPORTS=[farrowick_web_pack]"
  -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
  --post-js ${CMAKE_SOURCE_DIR}/hosts/web/exit_status.js "SHELL:--js-library ${FARROWICK_HOST_SERVICES}")

set_target_properties(farrowick PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${FARROWICK_SITE} SUFFIX .js)
# What a player downloads, made small at the link (wasm-opt -Oz): 4 % less
# than -O3 there, and smaller than compiling with -Os. Leaving functions out
# of ASYNCIFY's instrumenting would halve it, but the game reaches the host's
# wait through virtual calls, which such lists cannot follow safely.
target_link_options(farrowick PRIVATE ${FARROWICK_WEB_LINK} $<$<CONFIG:Release>:-Oz>
  -sMODULARIZE=1 -sEXPORT_NAME=createFarrowick -sENVIRONMENT=web -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=[FS]" "-sEXPORTED_FUNCTIONS=[_main,_farrowick_key_down,_farrowick_key_name,_farrowick_view,_farrowick_view_rows,_farrowick_emulated_ns,_farrowick_run_so_far]"
  --pre-js ${CMAKE_SOURCE_DIR}/hosts/web/records.js)
set_property(TARGET farrowick APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/hosts/web/records.js
  ${CMAKE_SOURCE_DIR}/hosts/web/exit_status.js ${FARROWICK_HOST_SERVICES})
# The page, its manifest and icons (drawn by tools/render_icon, kept here so
# that this build needs no native one), and the service worker, which carries
# the version of all of them; the list of them is site_files.cmake.
include(${CMAKE_SOURCE_DIR}/hosts/web/site_files.cmake)
foreach(file ${FARROWICK_SITE_SOURCES})
  configure_file(${CMAKE_SOURCE_DIR}/site/${file} ${FARROWICK_SITE}/${file} COPYONLY)
endforeach()
add_custom_target(site_version ALL
  COMMAND ${CMAKE_COMMAND} -DSITE=${FARROWICK_SITE} -DTEMPLATE=${CMAKE_SOURCE_DIR}/site/sw.js
          -P ${CMAKE_SOURCE_DIR}/hosts/web/site_version.cmake
  DEPENDS farrowick farrowick_clip farrowick_clip_encoder ${CMAKE_SOURCE_DIR}/site/sw.js
          ${CMAKE_SOURCE_DIR}/hosts/web/site_version.cmake ${CMAKE_SOURCE_DIR}/hosts/web/site_files.cmake
  COMMENT "Versioning the site's service worker")

# The same program under Node, with the real file system (the tests' folders).
add_executable(farrowick_node game/app/main.cpp)
target_link_libraries(farrowick_node PRIVATE farrowick_program farrowick_game farrowick_window)
set(FARROWICK_NODE_LINK ${FARROWICK_WEB_LINK} -sENVIRONMENT=node -sNODERAWFS=1
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/hosts/web/node_files.js")
target_link_options(farrowick_node PRIVATE ${FARROWICK_NODE_LINK})
set_property(TARGET farrowick_node APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/hosts/web/node_files.js
  ${CMAKE_SOURCE_DIR}/hosts/web/exit_status.js ${FARROWICK_HOST_SERVICES})

include(${CMAKE_SOURCE_DIR}/hosts/web/clip_build.cmake)

if(FARROWICK_TESTS)
  add_executable(tests_web_golden ${CMAKE_SOURCE_DIR}/tests/program/golden_runs_test.cpp)
  target_link_libraries(tests_web_golden PRIVATE farrowick_test_program GTest::gtest GTest::gtest_main)
  target_include_directories(tests_web_golden PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(tests_web_golden PRIVATE FARROWICK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_options(tests_web_golden PRIVATE ${FARROWICK_NODE_LINK})
  set_property(TARGET tests_web_golden APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/hosts/web/node_files.js)
  # The program is the .js that Node runs; its .wasm is no program of its own,
  # though the linker marks it executable.
  add_custom_command(TARGET tests_web_golden POST_BUILD
    COMMAND chmod a-x $<TARGET_FILE_DIR:tests_web_golden>/tests_web_golden.wasm)
  add_test(NAME web_golden_runs COMMAND tests_web_golden)
  # And once whole and shuffled, as the native binaries are run by the check.
  add_test(NAME web_golden_runs_shuffled COMMAND tests_web_golden --gtest_shuffle)
  set_tests_properties(web_golden_runs web_golden_runs_shuffled PROPERTIES TIMEOUT 600)
endif()
