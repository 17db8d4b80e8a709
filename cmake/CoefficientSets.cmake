# The monthly coefficient files of the three public sets, made by kvdtool
# from the project's copy (data/) into the build tree, one folder per set,
# each with the COEFFSET.TXT kvdtool writes:
#   its   the ITS monthly set                  kvdtool build --from-its
#   itu   the ITS set with ITU-R P.1239's foF2  ... --fof2 itu --itu data/itu-p1239
#   ursi  the ITS set with the URSI-88 foF2     ... --fof2 ursi --ursi data/ursi-1988
# make install puts them under PREFIX/share/ionoplan/<set>/, where the
# programs, the library and the Python module look for them.
# A cross build cannot run its kvdtool, so it makes none.
set(IONO_DATA_DIR "${PROJECT_SOURCE_DIR}/data")
set(IONO_SETS_BUILD_DIR "${PROJECT_BINARY_DIR}/coeff")
# The its set of the build tree: the tests' and benchmarks' real coefficient files.
set(IONO_COEFF_DIR "${IONO_SETS_BUILD_DIR}/its" CACHE INTERNAL "The build tree's its set")
# The month part of the coefficient file names, DISKBJAN.KVD .. DISKBDEC.KVD
# (the tests' fixtures take it too).
set(IONO_MONTHS JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC)

if(NOT CMAKE_CROSSCOMPILING)
  set(iono_month_files)
  foreach(month ${IONO_MONTHS})
    list(APPEND iono_month_files DISKB${month}.KVD)
  endforeach()
  file(GLOB_RECURSE iono_data_files CONFIGURE_DEPENDS "${IONO_DATA_DIR}/*")
  set(iono_set_outputs)
  foreach(set its itu ursi)
    set(dir "${IONO_SETS_BUILD_DIR}/${set}")
    set(fof2_option)
    if(set STREQUAL "itu")
      set(fof2_option --fof2 itu --itu "${IONO_DATA_DIR}/itu-p1239")
    elseif(set STREQUAL "ursi")
      set(fof2_option --fof2 ursi --ursi "${IONO_DATA_DIR}/ursi-1988")
    endif()
    list(TRANSFORM iono_month_files PREPEND "${dir}/" OUTPUT_VARIABLE outputs)
    list(APPEND outputs "${dir}/COEFFSET.TXT")
    add_custom_command(OUTPUT ${outputs}
      COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
      COMMAND kvdtool build --from-its "${IONO_DATA_DIR}/its-monthly" ${fof2_option} --out "${dir}" > /dev/null
      DEPENDS kvdtool ${iono_data_files}
      COMMENT "Coefficient set ${set} (kvdtool build)"
      VERBATIM)
    list(APPEND iono_set_outputs ${outputs})
    add_custom_target(coefficient_set_${set} DEPENDS ${outputs})
    install(DIRECTORY "${dir}/" DESTINATION "${IONOPLAN_SETS_DIR}/${set}")
  endforeach()
  # Every set, part of the default build.
  add_custom_target(coefficient_sets ALL DEPENDS ${iono_set_outputs})
endif()
