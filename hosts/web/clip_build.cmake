# "Save clip" in the browser: the program once more, built for a worker of
# the page with the clip's host (no window, no pacing, no sound), and the GIF
# encoder that the worker's script loads for it, from npm at the version that
# site/package-lock.json pins, checked against its known digest and copied
# beside the programs (site_version.cmake puts it into the site).
add_library(farrowick_clip_host STATIC ${CMAKE_SOURCE_DIR}/hosts/web/clip_host.cpp)
target_include_directories(farrowick_clip_host PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(farrowick_clip_host PUBLIC farrowick_host_interface farrowick_kit)
add_dependencies(farrowick_clip_host layer_check)

add_executable(farrowick_clip ${CMAKE_SOURCE_DIR}/game/app/main.cpp)
target_link_libraries(farrowick_clip PRIVATE farrowick_program farrowick_game farrowick_clip_host)
set_target_properties(farrowick_clip PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${FARROWICK_SITE_PROGRAM} SUFFIX .js)
# Nothing waits for real time: no ASYNCIFY, the run goes at full speed (and
# its run comes unpacked). Its GIF encoder is the worker's (host_services.js).
# The worker asks where the run ends before main runs (callMain).
target_link_options(farrowick_clip PRIVATE -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
  -sMODULARIZE=1 -sEXPORT_NAME=createFarrowickClip -sENVIRONMENT=worker "-sEXPORTED_RUNTIME_METHODS=[FS,ccall,callMain]"
  "-sEXPORTED_FUNCTIONS=[_main,_farrowick_run_end_ms]"
  "SHELL:--js-library ${FARROWICK_HOST_SERVICES}")
set_property(TARGET farrowick_clip APPEND PROPERTY LINK_DEPENDS ${FARROWICK_HOST_SERVICES})

add_custom_command(OUTPUT ${FARROWICK_SITE_PROGRAM}/omggif.js
  COMMAND ${CMAKE_COMMAND} -DPACKAGE_JSON=${CMAKE_SOURCE_DIR}/site/package.json
          -DNPM_FOLDER=${CMAKE_BINARY_DIR}/site-npm -DSITE=${FARROWICK_SITE_PROGRAM}
          -P ${CMAKE_SOURCE_DIR}/hosts/web/vendor_encoder.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/site/package.json ${CMAKE_SOURCE_DIR}/site/package-lock.json
          ${CMAKE_SOURCE_DIR}/hosts/web/vendor_encoder.cmake
  COMMENT "The clip's GIF encoder from npm into the site")
add_custom_target(farrowick_clip_encoder ALL DEPENDS ${FARROWICK_SITE_PROGRAM}/omggif.js)
add_dependencies(farrowick_clip farrowick_clip_encoder)
# The site is whole with Save clip: building the page's program builds the clip's.
add_dependencies(farrowick farrowick_clip)
