# The hardening that Debian's packages have (dpkg-buildflags with
# hardening=+all): position-independent programs, a read-only GOT bound at
# start (relro, bindnow), canaries on the stack, its probes for a clash
# with another mapping, control-flow protection, and the fortified checks of
# the C library's functions, which need optimisation. The sanitizers', the
# fuzzers' and the browser's builds go without: fortified functions would
# escape the sanitizers' checks.
if(EMSCRIPTEN OR FARROWICK_SANITIZE OR FARROWICK_TSAN OR FARROWICK_FUZZ)
  return()
endif()
include(CheckPIESupported)
include(CheckCXXCompilerFlag)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong -fstack-clash-protection)
check_cxx_compiler_flag(-fcf-protection FARROWICK_HAS_CF_PROTECTION)
if(FARROWICK_HAS_CF_PROTECTION)
  add_compile_options(-fcf-protection)
endif()
add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE> $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
add_link_options(-Wl,-z,relro -Wl,-z,now)
