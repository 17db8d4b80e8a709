# add_program_cases(TARGET CASES_ROOT PREFIX): one ctest test per folder of
# CASES_ROOT that holds expect/status, run by run_case.sh. A case folder with
# a `coeff` file needs coefficient files: the build tree's its set
# (IONO_COEFF_DIR, checked by the coeff_files fixture), or,
# when the folder also holds a `synthetic` file whose first line names a set
# S, the synthetic set PREFIX-S (see add_coefficient_file).
function(add_program_cases target cases_root prefix)
  file(GLOB case_dirs LIST_DIRECTORIES true "${cases_root}/*")
  foreach(dir ${case_dirs})
    if(IS_DIRECTORY "${dir}" AND EXISTS "${dir}/expect/status")
      get_filename_component(case_name "${dir}" NAME)
      set(test_name "${prefix}.${case_name}")
      add_test(NAME ${test_name}
               COMMAND bash "${PROJECT_SOURCE_DIR}/tests/support/run_case.sh"
                       "$<TARGET_FILE:${target}>" "${dir}" "${CMAKE_CURRENT_BINARY_DIR}/work")
      set(coeff_dir "${IONO_COEFF_DIR}")
      set(fixture coeff_files)
      if(EXISTS "${dir}/synthetic")
        file(STRINGS "${dir}/synthetic" synthetic_set LIMIT_COUNT 1)
        set(coeff_dir "${IONO_SYNTHETIC_DIR}/${prefix}-${synthetic_set}")
        set(fixture coeff_set.${prefix}-${synthetic_set})
      endif()
      # IONOPLAN_COEFF_DIR empty: the cases find their files where they put them,
      # whatever the environment of the test run holds.
      set_tests_properties(${test_name} PROPERTIES SKIP_RETURN_CODE 77
                           ENVIRONMENT "IONO_COEFF_DIR=${coeff_dir};IONOPLAN_COEFF_DIR=")
      if(EXISTS "${dir}/coeff")
        set_tests_properties(${test_name} PROPERTIES FIXTURES_REQUIRED ${fixture})
      endif()
    endif()
  endforeach()
endfunction()

# Synthetic coefficient sets: made-up maps kept as small files in kvdtool's
# text form beside the tests that use them (so that a change to a map reads
# as a diff; function lines of all zeros left out), or written from their
# formula by a test program, at test time into IONO_SYNTHETIC_DIR/SET, never
# into the source tree.
set(IONO_SYNTHETIC_DIR "${CMAKE_BINARY_DIR}/synthetic")
# add_coefficient_file(SET TEXT FILE_NAME): packs TEXT as SET's FILE_NAME
# (DISKBJAN.KVD ...), by the test coeff_set.SET.FILE_NAME under the fixture
# coeff_set.SET.
function(add_coefficient_file set text file_name)
  set(dir "${IONO_SYNTHETIC_DIR}/${set}")
  file(MAKE_DIRECTORY "${dir}")
  add_test(NAME coeff_set.${set}.${file_name} COMMAND kvdtool pack "${text}" --out "${dir}/${file_name}")
  set_tests_properties(coeff_set.${set}.${file_name} PROPERTIES FIXTURES_SETUP coeff_set.${set})
endfunction()
# add_formula_coefficient_file(SET PROGRAM MONTH FILE_NAME [SHA256]): SET's
# FILE_NAME written by the test program PROGRAM (run as "PROGRAM MONTH FILE
# [SHA256]": it writes nothing when its bytes have another digest), for the
# sets made from a formula, by the test coeff_set.SET.FILE_NAME under the
# fixture coeff_set.SET.
function(add_formula_coefficient_file set program month file_name)
  set(dir "${IONO_SYNTHETIC_DIR}/${set}")
  file(MAKE_DIRECTORY "${dir}")
  add_test(NAME coeff_set.${set}.${file_name} COMMAND ${program} ${month} "${dir}/${file_name}" ${ARGN})
  set_tests_properties(coeff_set.${set}.${file_name} PROPERTIES FIXTURES_SETUP coeff_set.${set})
endfunction()
