# D88CUT_STATIC: whether d88cut is linked statically, so that its start
# loads no shared runtime. On by default only where a trial shows that a
# static C++ program links (macOS refuses -static, and some systems ship no
# static C library); off elsewhere, with a line saying why. Set on where it
# cannot link, it stops the configure with that reason rather than the link.
# D88CUT_STATIC_CHECK_FLAGS are added to the trial link alone.
include(CheckCXXSourceCompiles)
include(CMakePushCheckState)

set(D88CUT_STATIC_CHECK_FLAGS "" CACHE STRING "Extra flags for the trial static link only")

# Set by the person (on the command line or in a preset) rather than cached
# by an earlier configure from the default chosen here.
set(static_set_explicitly FALSE)
if(DEFINED CACHE{D88CUT_STATIC} AND NOT D88CUT_STATIC_DEFAULTED)
  set(static_set_explicitly TRUE)
endif()

set(static_links FALSE)
if(NOT MSVC)
  cmake_push_check_state(RESET)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static ${D88CUT_STATIC_CHECK_FLAGS})
  set(CMAKE_REQUIRED_QUIET ON)
  # Tried again at every configure, since the flags may have changed.
  unset(D88CUT_STATIC_LINKS CACHE)
  check_cxx_source_compiles("#include <cstdio>\nint main() { std::puts(\"\"); return 0; }" D88CUT_STATIC_LINKS)
  cmake_pop_check_state()
  set(static_links ${D88CUT_STATIC_LINKS})
endif()

if(static_set_explicitly)
  if(D88CUT_STATIC AND NOT static_links)
    message(FATAL_ERROR "D88CUT_STATIC is ON, but a static C++ program does not link with this toolchain "
      "(see CMakeFiles/CMakeError.log); configure with -DD88CUT_STATIC=OFF.")
  endif()
else()
  unset(D88CUT_STATIC CACHE)
  set(D88CUT_STATIC_DEFAULTED ON CACHE INTERNAL "D88CUT_STATIC holds the default chosen by the trial link")
  if(static_links)
    message(STATUS "d88cut: linked statically (D88CUT_STATIC ON), since a static C++ program links here")
  else()
    message(STATUS "d88cut: linked dynamically (D88CUT_STATIC OFF), since a static C++ program does not "
      "link here")
  endif()
endif()
option(D88CUT_STATIC "Link d88cut statically, so that start-up loads no shared runtime" ${static_links})
