# The browser's build (emcmake): the page and the program in site/, a folder
# for any static web server; the same program for Node; the golden runs
# under Node, run by ctest. The programs are built into site-program/, and
# go into the site under names with their hash (site_version.cmake).
set(FARROWICK_SITE ${CMAKE_BINARY_DIR}/site)
set(FARROWICK_SITE_PROGRAM ${CMAKE_BINARY_DIR}/site-program)
# The game's loops wait on the emulated clock; ASYNCIFY lets the one wait
# for real time (the host's pacing) give the browser its turn.
# exit_status.js hands main's status on past those waits. The page's
# deflate (host_services.js) is waited for in the same way.
set(FARROWICK_HOST_SERVICES ${CMAKE_SOURCE_DIR}/hosts/web/host_services.js)
# The board's services (fetch, localStorage) for the board's client: they
# answer between the program's waits, never within one.
set(FARROWICK_BOARD_SERVICES ${CMAKE_SOURCE_DIR}/hosts/web/board_services.js)
# What the page asks of the program for its command line (program/page_calls.h):
# exported, and never waiting.
set(FARROWICK_PAGE_ARGUMENT_CALLS _farrowick_page_options,_farrowick_page_run)
# ASYNCIFY instruments every function that may be on the stack while the
# program waits: all that can reach the page's waits (emscripten_sleep, the
# page's deflate, the Web Lock) through direct calls, or through any virtual
# call, function pointer or exception landing pad, since it cannot tell where
# those lead. The game reaches the host's wait through such calls (the host's
# PaceTo, the kit's cost hook), so they must stay. Left out are the functions
# that never call back into the program but through the standard library's
# own facets and FILE callbacks, and the program's text parsing and
# formatting, which read and write strings only: none of them is ever below
# a wait. Names as the linker gives them; a * is any text; merged functions
# (byn$...) stay instrumented, as they may stand for others.
set(FARROWICK_NEVER_WAITS
  # allocation (no new-handler is ever set), stdio, the streams and locales,
  # run-time type information
  "operator new(unsigned long)" __overflow __fwritex fflush fclose close_file __uflow __toread __towrite
  __vfprintf_internal printf_core pop_arg fputs fwrite snprintf vsnprintf
  std::__2::locale* std::__2::ctype* std::__2::num_put* std::__2::num_get* std::__2::time_get* std::__2::time_put*
  std::__2::money_get* std::__2::money_put* std::__2::moneypunct* std::__2::numpunct* std::__2::codecvt*
  std::__2::basic_streambuf* std::__2::__stdoutbuf* std::__2::__stdinbuf* std::__2::ios_base* std::__2::basic_ios*
  std::__2::basic_ostream* std::__2::basic_istream* std::__2::ostreambuf_iterator* std::__2::istreambuf_iterator*
  std::__2::__num_put* std::__2::__num_get* std::__2::__time_get_c_storage*
  "long long std::__2::(anonymous namespace)::as_integer*"
  std::__2::error_code* std::__2::error_category* std::__2::__generic_error_category*
  std::__2::__system_error_category* __dynamic_cast __cxxabiv1::* __cxa_can_catch
  # the file system's paths and folders (plain system calls), strings and
  # containers of plain values, JSON
  std::__2::__fs::filesystem::* "std::__2::basic_string<*>*" "std::__2::_MetaBase<*>*" "std::__2::vector<bool*>*"
  "std::__2::vector<short*>*" "std::__2::vector<unsigned char*>*" "std::__2::vector<std::__2::basic_string*>*"
  "std::__2::vector<std::__2::locale::facet*>*" "std::__2::deque<ScheduledKey*>*" nlohmann::* "void nlohmann::*"
  "bool nlohmann::*" "std::__2::pair<bool, nlohmann::*>*" _ZNK8nlohmann*
  "std::__2::map<std::__2::basic_string<*>*>*" "void std::__2::map<std::__2::basic_string<*>*>*"
  "std::__2::__split_buffer<ScheduledKey*>*" "std::__2::__split_buffer<std::__2::basic_string<*>*>*"
  "std::__2::vector<char*>*" "std::__2::vector<Point2*>*" "std::__2::vector<ArrivingKey*>*"
  "std::__2::vector<ShotRequest*>*" "std::__2::vector<PendingShot*>*" "std::__2::vector<VerifiedRound*>*"
  "std::__2::vector<(anonymous namespace)::DissolveEntry*>*" "std::__2::vector<(anonymous namespace)::NamedFile*>*"
  "std::__2::vector<std::__2::pair<std::__2::basic_string<*>*>*>*" "std::__2::enable_if<*>*"
  "std::__2::vector<SharpScaler::Span*>*" "std::__2::vector<unsigned int*>*" "std::__2::vector<nlohmann::*>*"
  "std::__2::__tree<std::__2::__value_type<std::__2::basic_string<*>*>*>*" "bool std::__2::operator==<char*>*"
  std::__2::system_error::* "void std::__2::__double_or_nothing*" std::__2::chrono::*
  # the program's texts: options, key scripts and links, numbers, the score
  # file's text, the trace's figures, PNG bytes, the scaler's taps
  ParseOptions* "(anonymous namespace)::setValue*" "(anonymous namespace)::LineParser::*"
  "(anonymous namespace)::headLines*" "(anonymous namespace)::quoted*" "(anonymous namespace)::parseMs*"
  ParseKeyScript* KeyScriptName* NumberText* trickWithCount* KeyScriptEntryLine* KeyScriptClockLine* KeyScriptEndLine* QuotedForMessage* ParseNumber* RunText* Base64Text*
  Base64Bytes* "(anonymous namespace)::parseJsonRun*" "(anonymous namespace)::keysFromSteps*" VerifiedRunJson*
  "(anonymous namespace)::asText*" "(anonymous namespace)::fixedText*"
  "(anonymous namespace)::Digits (anonymous namespace)::shortestDigits*" "(anonymous namespace)::addFloat*"
  scoreFileText* "(anonymous namespace)::textLine*" "(anonymous namespace)::takeText*"
  "(anonymous namespace)::takeNumber*" readRecordBook* "(anonymous namespace)::mergedRecords*" OutputsStandApart*
  PngFileBytes* "(anonymous namespace)::chunk*" "(anonymous namespace)::scientific*"
  "(anonymous namespace)::latin1Bytes*" "(anonymous namespace)::latin1Text*" "(anonymous namespace)::bad*"
  MissingRecordsLine* readDecimalNumber* "(anonymous namespace)::absolute*"
  "(anonymous namespace)::inFolder*"
  "void std::__2::__stable_sort<ProgramOutputs::ProgramOutputs*>*"
  "void std::__2::__stable_sort_move<ProgramOutputs::ProgramOutputs*>*"
  "void std::__2::stable_sort<std::__2::__wrap_iter<PendingShot*>*>*"
  # a clip's frames and its GIF file (the worker's encoder). Not the safe
  # save's file work: a wait lies below it in the browser.
  ClipOutput::* "(anonymous namespace)::OmggifFile::*" CreateGifFile* MakeClipFrameImage*
  "std::__2::unique_ptr<ClipOutput*>*" "std::__2::unique_ptr<GifEncoder*>*"
  # the picture's scan-out and its scaling, pixels alone
  ShownPicture::* ScanOutRows* ScanOutColoursOf* SharpScaler::* SharpScaleTaps*
  MixRowWithColour*
  # the page's key, handed in between the program's waits, and the picture
  # scaled and put on the canvas (web_view.cpp)
  farrowick_key_down "(anonymous namespace)::present*"
  # the board's client, which only starts requests and takes their answers
  # (the game's ticket is waited for by the program, not by it), and the
  # page's services it calls
  BoardClient::* LoadSentRounds* SaveSentRound* ForgetSentRound* LoadKeptRounds* KeepRound* ForgetKeptRound*
  ReadRunVerdict* VerdictWords* OrdinalText* ErrorReason* EntryAddress* PlayerKey* IsPlayerKey*
  "(anonymous namespace)::PageBoardServices::*" "std::__2::vector<BoardClient::*>*"
  "std::__2::vector<BoardAnswer*>*" "std::__2::vector<PlayerWish*>*" "std::__2::vector<KeptRound*>*"
  "std::__2::vector<SentRound*>*"
  # the page's command line, asked of a program that never runs main
  # (program/page_calls.h, page_arguments.cpp): texts alone
  farrowick_page_options farrowick_page_run PageOptionsOf* PageRunOf* WithOption*
  OptionTakesValue* "(anonymous namespace)::queryOf*" "(anonymous namespace)::decoded*"
  "(anonymous namespace)::optionValue*" "(anonymous namespace)::argumentsOf*" "(anonymous namespace)::answer*")
list(JOIN FARROWICK_NEVER_WAITS "\n" never_waits)
file(WRITE ${CMAKE_BINARY_DIR}/never_waits.txt "${never_waits}\n")
set(FARROWICK_WEB_LINK -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 "-sASYNCIFY_IMPORTS=[farrowick_web_pack]"
  -sASYNCIFY_REMOVE=@${CMAKE_BINARY_DIR}/never_waits.txt
  -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -sMALLOC=emmalloc
  --post-js ${CMAKE_SOURCE_DIR}/hosts/web/exit_status.js "SHELL:--js-library ${FARROWICK_HOST_SERVICES}"
  "SHELL:--js-library ${FARROWICK_BOARD_SERVICES}")

set_target_properties(farrowick PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${FARROWICK_SITE_PROGRAM} SUFFIX .js)
# What every refresh does to the picture, the scan-out of the changed rows
# and their scaling to the canvas, is made fast rather than small: at -Oz it
# costs the page a third more of its time.
set_source_files_properties(${CMAKE_SOURCE_DIR}/kit/scan_out.cpp ${CMAKE_SOURCE_DIR}/host_interface/shown_picture.cpp
  ${CMAKE_SOURCE_DIR}/host_interface/sharp_scaler.cpp ${CMAKE_SOURCE_DIR}/host_interface/scaled_rows.cpp
  ${CMAKE_SOURCE_DIR}/hosts/web/web_view.cpp
  PROPERTIES COMPILE_OPTIONS -O3)
# What a player downloads, made small: compiled with -Oz and link-time
# optimisation (CMakeLists.txt), wasm-opt -Oz at the link, emmalloc, the
# smaller malloc (the program allocates little once running), and ASYNCIFY
# kept off the functions that never wait (FARROWICK_NEVER_WAITS above).
target_link_options(farrowick PRIVATE ${FARROWICK_WEB_LINK} $<$<CONFIG:Release>:-Oz>
  -sMODULARIZE=1 -sEXPORT_NAME=createFarrowick -sENVIRONMENT=web -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=[FS,ccall]" "-sEXPORTED_FUNCTIONS=[_main,_farrowick_key_down,_farrowick_key_name,_farrowick_view_redraw,_farrowick_run_so_far,${FARROWICK_PAGE_ARGUMENT_CALLS}]"
  --pre-js ${CMAKE_SOURCE_DIR}/hosts/web/records.js)
set_property(TARGET farrowick APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/hosts/web/records.js ${CMAKE_BINARY_DIR}/never_waits.txt
  ${CMAKE_SOURCE_DIR}/hosts/web/exit_status.js ${FARROWICK_HOST_SERVICES} ${FARROWICK_BOARD_SERVICES})
# The page, its manifest and icons (drawn by tools/render_icon, kept here so
# that this build needs no native one), and the service worker, which carries
# the version of all of them; the list of them is site_files.cmake. The pages
# that name the programs, the programs under their hashed names, the list of
# the site's files and the compressed copies are written by site_version.cmake
# (gzip -9 -n, brotli -q 11).
include(${CMAKE_SOURCE_DIR}/hosts/web/site_files.cmake)
foreach(file ${FARROWICK_SITE_SOURCES})
  configure_file(${CMAKE_SOURCE_DIR}/site/${file} ${FARROWICK_SITE}/${file} COPYONLY)
endforeach()
list(TRANSFORM FARROWICK_SITE_NAMING PREPEND ${CMAKE_SOURCE_DIR}/site/ OUTPUT_VARIABLE naming_pages)
add_custom_target(site_version ALL
  COMMAND ${CMAKE_COMMAND} -DSITE=${FARROWICK_SITE} -DBUILT=${FARROWICK_SITE_PROGRAM} -DSOURCE=${CMAKE_SOURCE_DIR}/site
          -P ${CMAKE_SOURCE_DIR}/hosts/web/site_version.cmake
  DEPENDS farrowick farrowick_clip farrowick_clip_encoder ${CMAKE_SOURCE_DIR}/site/sw.js ${naming_pages}
          ${CMAKE_SOURCE_DIR}/hosts/web/site_version.cmake ${CMAKE_SOURCE_DIR}/hosts/web/site_files.cmake
  COMMENT "Naming, listing and compressing the site's files")

# The same program under Node, with the real file system (the tests' folders).
add_executable(farrowick_node game/app/main.cpp)
target_link_libraries(farrowick_node PRIVATE farrowick_program farrowick_game farrowick_web_window)
set(FARROWICK_NODE_LINK ${FARROWICK_WEB_LINK} -sENVIRONMENT=node -sNODERAWFS=1
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/hosts/web/node_files.js")
target_link_options(farrowick_node PRIVATE ${FARROWICK_NODE_LINK})
set_property(TARGET farrowick_node APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/hosts/web/node_files.js ${CMAKE_BINARY_DIR}/never_waits.txt
  ${CMAKE_SOURCE_DIR}/hosts/web/exit_status.js ${FARROWICK_HOST_SERVICES} ${FARROWICK_BOARD_SERVICES})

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
