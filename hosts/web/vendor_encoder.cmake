# The GIF encoder of the site: omggif from npm at the version package-lock.json
# pins (with its digest, and no registry's address), installed by npm ci
# without running any of its scripts, then checked against the digest of the
# file we know before it goes into the site.
# Run as: cmake -DPACKAGE_JSON=... -DNPM_FOLDER=... -DSITE=... -P vendor_encoder.cmake
# (the lockfile and .npmrc beside PACKAGE_JSON)
set(encoder_file omggif/omggif.js)
set(encoder_sha256 bd898d5b7e43038c7b4c26bf1e1057fe23a44f90312469d802a4e7caf3ae3b12)

set(installed ${NPM_FOLDER}/node_modules/${encoder_file})
set(digest "")
if(EXISTS ${installed})
  file(SHA256 ${installed} digest)
endif()
if(NOT digest STREQUAL encoder_sha256)
  find_program(NPM npm)
  if(NOT NPM)
    message(FATAL_ERROR "npm is needed to fetch the site's GIF encoder (omggif); install npm")
  endif()
  file(MAKE_DIRECTORY ${NPM_FOLDER})
  get_filename_component(package_folder ${PACKAGE_JSON} DIRECTORY)
  foreach(file package.json package-lock.json .npmrc)
    configure_file(${package_folder}/${file} ${NPM_FOLDER}/${file} COPYONLY)
  endforeach()
  message(STATUS "farrowick: installing the site's GIF encoder from npm")
  execute_process(COMMAND ${NPM} ci --no-audit --no-fund --ignore-scripts
                  WORKING_DIRECTORY ${NPM_FOLDER} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "npm could not install the site's GIF encoder (omggif): ${result}")
  endif()
  file(SHA256 ${installed} digest)
  if(NOT digest STREQUAL encoder_sha256)
    message(FATAL_ERROR "${installed} is not the omggif we know (SHA-256 ${digest}, not ${encoder_sha256}); "
                        "refusing to put it into the site")
  endif()
endif()
configure_file(${installed} ${SITE}/omggif.js COPYONLY)
