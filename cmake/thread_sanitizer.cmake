# FARROWICK_TSAN: every target built with ThreadSanitizer, for the tests that
# run many machines on threads of their own and the board's threaded tests
# (scripts/check.d/25-threads.sh). It cannot go with FARROWICK_SANITIZE.
if(FARROWICK_TSAN)
  if(FARROWICK_SANITIZE)
    message(FATAL_ERROR "FARROWICK_TSAN and FARROWICK_SANITIZE cannot be on together")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
