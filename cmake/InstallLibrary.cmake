# cmake --install: the library for other projects. libionoplan.a and the
# model core and the coefficient-folder lookup it links (libionoplan_core.a,
# libionoplan_folder.a), the headers under
# include/ionoplan/, the CMake package (ionoplanConfig.cmake, its version
# file and the exported targets ionoplan::ionoplan and ionoplan::core) and a
# pkg-config file. All of it in the component "library", so that
#   cmake --install BUILD --component library --prefix PREFIX
# installs the library alone.
#
# Another project then needs two lines:
#   find_package(ionoplan CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE ionoplan::ionoplan)
include(CMakePackageConfigHelpers)

set(IONOPLAN_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/ionoplan")

install(TARGETS ionoplan ionmodel_core coefficient_folder EXPORT ionoplanTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ionoplan DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT library FILES_MATCHING PATTERN "*.h")
install(EXPORT ionoplanTargets NAMESPACE ionoplan:: FILE ionoplanTargets.cmake
        DESTINATION ${IONOPLAN_CMAKE_DIR} COMPONENT library)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/ionoplanConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/ionoplanConfig.cmake
                              INSTALL_DESTINATION ${IONOPLAN_CMAKE_DIR})
# 0.x: a newer minor version may change the interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ionoplanConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ionoplanConfig.cmake ${PROJECT_BINARY_DIR}/ionoplanConfigVersion.cmake
        DESTINATION ${IONOPLAN_CMAKE_DIR} COMPONENT library)

# pkg-config: the paths relative to the file's own place, so that the
# installed tree may be moved (and --prefix chosen at install time).
file(RELATIVE_PATH IONOPLAN_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
string(REGEX REPLACE "/$" "" IONOPLAN_PC_TO_PREFIX "${IONOPLAN_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/ionoplan.pc.in ${PROJECT_BINARY_DIR}/ionoplan.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ionoplan.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT library)
