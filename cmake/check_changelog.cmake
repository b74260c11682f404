# Checks CHANGELOG.md: every section is headed "## Unreleased" or
# "## X.Y.Z - YYYY-MM-DD", and the newest released one names VERSION, the
# version of project().
#   cmake -DCHANGELOG=... -DVERSION=... -P check_changelog.cmake
file(STRINGS "${CHANGELOG}" headings REGEX "^## ")
set(newest "")
foreach(heading IN LISTS headings)
  if(heading MATCHES "^## ([0-9]+\\.[0-9]+\\.[0-9]+) - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
    if(newest STREQUAL "")
      set(newest "${CMAKE_MATCH_1}")
    endif()
  elseif(NOT heading STREQUAL "## Unreleased")
    message(FATAL_ERROR "a heading of another form: ${heading}")
  endif()
endforeach()
if(NOT newest STREQUAL VERSION)
  message(FATAL_ERROR "the newest release in ${CHANGELOG} is '${newest}', project() says ${VERSION}")
endif()
message(STATUS "CHANGELOG.md: newest release ${newest}, as project() says")
