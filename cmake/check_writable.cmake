# Checks that the tool's libraries hold no writable object but the ones
# the code may reach by name (doc/DEVELOPING.md, "bench/writable.sh"):
# every other piece of state is handed to the code that needs it. A new
# one is named with its library.
#   cmake -DOBJDUMP=... -DLIBRARIES="a.a;b.a;..." -P check_writable.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT OBJDUMP)
  message("no objdump here")
  return()
endif()
if(NOT LIBRARIES)
  message(FATAL_ERROR "no libraries given")
endif()

# The run's storage; each command's rooms, static in its own folder; the
# output streams' state and the room of the paths shown in lines; and the
# name of the put's temporary file, for the signal handler.
set(accepted
  "(anonymous namespace)::runRooms"
  "(anonymous namespace)::putRooms"
  "(anonymous namespace)::mergeRooms"
  "(anonymous namespace)::theReport"
  "(anonymous namespace)::streams"
  "(anonymous namespace)::shown"
  "(anonymous namespace)::toRemove")

set(faults 0)
foreach(library IN LISTS LIBRARIES)
  execute_process(COMMAND "${OBJDUMP}" -t -C "${library}" OUTPUT_VARIABLE table RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${library}")
  endif()
  get_filename_component(part "${library}" NAME_WE)
  string(REPLACE "\n" ";" lines "${table}")
  foreach(line IN LISTS lines)
    # Objects only; tables that only the loader writes (.data.rel.ro) are
    # not state.
    if(NOT line MATCHES "^[0-9a-f]+ ......O (\\.(data|bss)[^ \t]*)\t[0-9a-f]+ (.*)$")
      continue()
    endif()
    set(section "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_3}")
    if(section MATCHES "rel\\.ro")
      continue()
    endif()
    # A compiler may keep the parts of an object apart ("toRemove (.0)").
    string(REGEX REPLACE " \\(\\.[0-9a-z_.]+\\)$" "" name "${name}")
    # The compiler's and its instrumentation's own objects.
    if(name MATCHES "^(DW\\.ref\\.|__|\\.)")
      continue()
    endif()
    if(NOT name IN_LIST accepted)
      message("${part}: ${name} is writable and reached by name")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} writable object(s) beyond those the code may reach by name")
endif()
