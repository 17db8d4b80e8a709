# cmake -DBUILD_DIR=... -DPREFIX=... -P install_check.cmake
# Installs the build into PREFIX and checks that the programs (PROGRAMS, names
# separated by commas) and their manual pages are there, each page with its
# title line.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
string(REPLACE "," ";" programs "${PROGRAMS}")
foreach(program ${programs})
  if(NOT EXISTS "${PREFIX}/bin/${program}")
    message(FATAL_ERROR "${program} was not installed in ${PREFIX}/bin")
  endif()
  set(page "${PREFIX}/share/man/man1/${program}.1")
  if(NOT EXISTS "${page}")
    message(FATAL_ERROR "the manual page ${program}.1 was not installed")
  endif()
  file(STRINGS "${page}" title LIMIT_COUNT 1)
  string(TOUPPER "${program}" upper)
  if(NOT title MATCHES "^\\.TH ${upper} 1 ")
    message(FATAL_ERROR "${page} begins with '${title}', not its .TH line")
  endif()
endforeach()
