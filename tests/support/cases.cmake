# add_program_cases(TARGET CASES_ROOT PREFIX): one ctest test per folder of
# CASES_ROOT that holds expect/status, run by run_case.sh. A case folder with
# a `coeff` file needs the coefficient files that the coeff_files fixture
# builds from the public data sets (skipped when they cannot be built).
set(IONO_COEFF_DIR "${CMAKE_BINARY_DIR}/coeff" CACHE PATH "Coefficient files built at test time")
function(add_program_cases target cases_root prefix)
  file(GLOB case_dirs LIST_DIRECTORIES true "${cases_root}/*")
  foreach(dir ${case_dirs})
    if(IS_DIRECTORY "${dir}" AND EXISTS "${dir}/expect/status")
      get_filename_component(case_name "${dir}" NAME)
      set(test_name "${prefix}.${case_name}")
      add_test(NAME ${test_name}
               COMMAND bash "${PROJECT_SOURCE_DIR}/tests/support/run_case.sh"
                       "$<TARGET_FILE:${target}>" "${dir}" "${CMAKE_CURRENT_BINARY_DIR}/work")
      set_tests_properties(${test_name} PROPERTIES SKIP_RETURN_CODE 77
                           ENVIRONMENT "IONO_COEFF_DIR=${IONO_COEFF_DIR}")
      if(EXISTS "${dir}/coeff")
        set_tests_properties(${test_name} PROPERTIES FIXTURES_REQUIRED coeff_files)
      endif()
    endif()
  endforeach()
endfunction()
