# Included by bench/CMakeLists.txt for bench_peldor.
target_link_libraries(${name} PRIVATE peldor_lib)
if(DEFINED IONO_COEFF_DIR)
  target_compile_definitions(${name} PRIVATE PELDOR_BENCH_COEFF_DIR="${IONO_COEFF_DIR}")
endif()
