# The web atlas's parts (ionmap atlas): the page atlas.html, made at build
# time when IONO_ATLAS is on and emscripten, node and npm are found; else the
# atlas is left out with a message naming the packages.
#
# The page is the library compiled to WebAssembly (web/CMakeLists.txt, in the
# project's emscripten build, cmake/WasmBuild.cmake: IONO_WASM_BUILD, by
# default atlas-wasm/ of this build; make atlas names make wasm's build-wasm,
# so that the library is compiled for WebAssembly once), the JavaScript
# libraries from npm (web/atlas/package.json and package-lock.json, "npm ci"
# in atlas-npm/: it needs the npm registry, so it is never part of a build
# without the atlas) and the page's own script, joined into one file by
# web/atlas/join_page.cmake. Installed as share/ionoplan/atlas/atlas.html.
option(IONO_ATLAS "Make the web atlas's page (ionmap atlas; needs emscripten, node and npm)" OFF)
set(IONO_WASM_BUILD "${PROJECT_BINARY_DIR}/atlas-wasm" CACHE PATH
    "The emscripten build the atlas's module is made in (cmake/WasmBuild.cmake; make wasm's build-wasm under make atlas)")
set(IONO_ATLAS_PAGE "")
if(IONO_ATLAS AND NOT EMSCRIPTEN AND NOT CMAKE_CROSSCOMPILING)
  find_program(IONO_EMCMAKE emcmake)
  find_program(IONO_NODE node)
  find_program(IONO_NPM npm)
  if(NOT IONO_EMCMAKE OR NOT IONO_NODE OR NOT IONO_NPM)
    message(STATUS "ionmap atlas left out: it needs emcmake (Debian package emscripten), node and npm "
                   "(the nodejs package with npm)")
  elseif(NOT IONO_IONMAP)
    message(STATUS "ionmap atlas left out: ionmap is not built (IONO_IONMAP)")
  else()
    set(atlas_npm ${PROJECT_BINARY_DIR}/atlas-npm)
    set(atlas_wasm ${IONO_WASM_BUILD})
    set(atlas_source ${PROJECT_SOURCE_DIR}/web/atlas)
    add_custom_command(OUTPUT ${atlas_npm}/npm-ci.stamp
      COMMAND ${CMAKE_COMMAND} -E copy ${atlas_source}/package.json ${atlas_source}/package-lock.json ${atlas_npm}/
      COMMAND ${IONO_NPM} ci --no-audit --no-fund --loglevel=error
      COMMAND ${CMAKE_COMMAND} -E touch ${atlas_npm}/npm-ci.stamp
      DEPENDS ${atlas_source}/package.json ${atlas_source}/package-lock.json
      WORKING_DIRECTORY ${atlas_npm}
      COMMENT "npm ci: the atlas's JavaScript libraries")
    file(MAKE_DIRECTORY ${atlas_npm})
    # The WebAssembly module, in the project's WebAssembly build; always
    # asked (it is incremental).
    add_custom_target(atlas_module_wasm
      COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${atlas_wasm} -DTARGETS=atlas_module -DLOG=${PROJECT_BINARY_DIR}/atlas-wasm.configure.log
              -P ${PROJECT_SOURCE_DIR}/cmake/WasmBuild.cmake
      BYPRODUCTS ${atlas_wasm}/web/atlas_module.js
      COMMENT "emscripten: the atlas's WebAssembly module"
      VERBATIM)
    set(atlas_modules ${atlas_npm}/node_modules)
    set(atlas_scripts
      ${atlas_modules}/d3-array/dist/d3-array.min.js
      ${atlas_modules}/d3-geo/dist/d3-geo.min.js
      ${atlas_modules}/d3-geo-projection/dist/d3-geo-projection.min.js
      ${atlas_modules}/topojson-client/dist/topojson-client.min.js
      ${atlas_wasm}/web/atlas_module.js)
    list(JOIN atlas_scripts "\;" atlas_script_list)
    set(IONO_ATLAS_PAGE ${PROJECT_BINARY_DIR}/atlas/atlas.html)
    add_custom_command(OUTPUT ${IONO_ATLAS_PAGE}
      COMMAND ${CMAKE_COMMAND} -DPAGE=${atlas_source}/page.html "-DSCRIPTS=${atlas_script_list}"
              -DWORLD=${atlas_modules}/world-atlas/countries-110m.json -DPAGE_SCRIPT=${atlas_source}/atlas.js
              -DOUT=${IONO_ATLAS_PAGE} -P ${atlas_source}/join_page.cmake
      DEPENDS ${atlas_npm}/npm-ci.stamp ${atlas_wasm}/web/atlas_module.js ${atlas_source}/page.html
              ${atlas_source}/atlas.js ${atlas_source}/join_page.cmake
      COMMENT "the atlas page")
    add_custom_target(atlas_parts ALL DEPENDS ${IONO_ATLAS_PAGE})
    add_dependencies(atlas_parts atlas_module_wasm)
    install(FILES ${IONO_ATLAS_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/ionoplan/atlas)
  endif()
endif()
