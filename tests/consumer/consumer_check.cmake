# cmake -DMODE=installed|subdirectory|pkgconfig -DSOURCE_DIR=... -DBUILD_DIR=...
#       -DWORK_DIR=... -DCOMPILER=... -DIONPOINT=... -DCOEFF_DIR=... [-DPKG_CONFIG=...]
#       -P consumer_check.cmake
# Builds the small project tests/consumer/MODE outside the tree, against the
# library installed from BUILD_DIR into a temporary prefix (installed) or
# against the source tree itself (subdirectory), or its program alone with
# the compiler and the installed ionoplan.pc (pkgconfig); runs the program
# and holds what it prints to what ionpoint prints for the same point.
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
set(consumer_build "${WORK_DIR}/build")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${output}")
  endif()
endfunction()

set(configure_args -S "${SOURCE_DIR}/tests/consumer/${MODE}" -B "${consumer_build}"
    -DCMAKE_CXX_COMPILER=${COMPILER} -DCMAKE_BUILD_TYPE=Release)
if(MODE STREQUAL "installed" OR MODE STREQUAL "pkgconfig")
  run("installing the library into ${prefix}"
      "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --component library --prefix "${prefix}")
  list(APPEND configure_args "-DCMAKE_PREFIX_PATH=${prefix}")
elseif(MODE STREQUAL "subdirectory")
  list(APPEND configure_args "-DIONOPLAN_SOURCE_DIR=${SOURCE_DIR}")
else()
  message(FATAL_ERROR "MODE is '${MODE}', not installed, subdirectory or pkgconfig")
endif()
if(MODE STREQUAL "pkgconfig")
  # The one command line a Makefile would have: c++ -std=c++20 point.cpp
  # $(pkg-config --cflags --libs ionoplan).
  file(GLOB pc_files "${prefix}/lib*/pkgconfig/ionoplan.pc" "${prefix}/lib/*/pkgconfig/ionoplan.pc")
  if(NOT pc_files)
    message(FATAL_ERROR "no ionoplan.pc was installed under ${prefix}")
  endif()
  list(GET pc_files 0 pc_file)
  get_filename_component(pc_dir "${pc_file}" DIRECTORY)
  set(ENV{PKG_CONFIG_PATH} "${pc_dir}")
  execute_process(COMMAND "${PKG_CONFIG}" --cflags --libs ionoplan RESULT_VARIABLE result OUTPUT_VARIABLE flags
                  ERROR_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "pkg-config --cflags --libs ionoplan failed (${result}): ${flags}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  file(MAKE_DIRECTORY "${consumer_build}")
  run("compiling the consumer with pkg-config's flags"
      "${COMPILER}" -std=c++20 -o "${consumer_build}/consumer_point" "${SOURCE_DIR}/tests/consumer/point.cpp" ${flags})
else()
  run("configuring the consumer project" "${CMAKE_COMMAND}" ${configure_args})
  run("building the consumer project" "${CMAKE_COMMAND}" --build "${consumer_build}" --parallel 2)
endif()

execute_process(COMMAND "${consumer_build}/consumer_point" "${COEFF_DIR}" RESULT_VARIABLE result
                OUTPUT_VARIABLE consumer_value ERROR_VARIABLE consumer_error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "consumer_point ended with ${result}: ${consumer_error}")
endif()
execute_process(COMMAND "${IONPOINT}" --coeff-dir "${COEFF_DIR}" 1 1 12 51.5 -0.1 100 0 RESULT_VARIABLE result
                OUTPUT_VARIABLE ionpoint_value ERROR_VARIABLE ionpoint_error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ionpoint ended with ${result}: ${ionpoint_error}")
endif()
if(NOT consumer_value STREQUAL ionpoint_value OR consumer_value STREQUAL "")
  message(FATAL_ERROR "the consumer printed '${consumer_value}', ionpoint '${ionpoint_value}'")
endif()
message(STATUS "consumer (${MODE}) and ionpoint both print ${consumer_value}")
