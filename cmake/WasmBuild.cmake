# The project's one WebAssembly build (Debian's emscripten), run as a script:
#
#   cmake -DBUILD_DIR=DIR -DTARGETS=T1,T2 [-DJOBS=N] [-DLOG=FILE] -P cmake/WasmBuild.cmake
#
# Both things the suite makes as WebAssembly are made here, in one folder
# configured one way: ionpoint for the comparison of builds (make wasm) and
# the web atlas's module (cmake/Atlas.cmake, the target atlas_module). The
# library is compiled once for both, and the page computes with the very
# objects whose printed floats make reproducible compares with every other
# build. Configuring again with the same options rebuilds nothing.
#
# The options: Release (the atlas's and ionpoint's), and nothing the two do
# not need (no tests, benchmarks or Python module). A configure log (LOG)
# keeps emscripten's output out of a build's console; without it the output
# is shown. JOBS: make's jobs (default: make decides, under a calling make
# its job slots).
cmake_minimum_required(VERSION 3.25)
if(NOT BUILD_DIR OR NOT TARGETS)
  message(FATAL_ERROR "WasmBuild.cmake: give -DBUILD_DIR=DIR and -DTARGETS=TARGET[,TARGET...]")
endif()
get_filename_component(source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
find_program(emcmake emcmake)
find_program(node node)
if(NOT emcmake OR NOT node)
  message(FATAL_ERROR "the WebAssembly build: emcmake or node not found (Debian packages emscripten and nodejs)")
endif()
# Debian's emscripten finds its acorn module there when node is not Debian's own.
set(ENV{NODE_PATH} /usr/share/nodejs)
set(configure ${emcmake} ${CMAKE_COMMAND} -S ${source_dir} -B ${BUILD_DIR} -DCMAKE_BUILD_TYPE=Release
    -DBUILD_TESTING=OFF -DIONO_BENCH=OFF -DIONO_PYTHON=OFF -DCMAKE_CROSSCOMPILING_EMULATOR=${node})
if(LOG)
  execute_process(COMMAND ${configure} OUTPUT_FILE ${LOG} ERROR_FILE ${LOG} RESULT_VARIABLE status)
else()
  execute_process(COMMAND ${configure} RESULT_VARIABLE status)
endif()
if(NOT status EQUAL 0)
  set(where "")
  if(LOG)
    set(where " (its output: ${LOG})")
  endif()
  message(FATAL_ERROR "the WebAssembly build: configuring ${BUILD_DIR} with emscripten failed${where}")
endif()
string(REPLACE "," ";" targets "${TARGETS}")
set(jobs)
if(JOBS)
  set(jobs -j ${JOBS})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} ${jobs} --target ${targets} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the WebAssembly build: building ${TARGETS} in ${BUILD_DIR} failed")
endif()
