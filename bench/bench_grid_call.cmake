# Included by bench/CMakeLists.txt for bench_grid_call: the public library
# and the coefficient folder of the build tree (see bench/python_grid.py).
target_link_libraries(${name} PRIVATE ionoplan)
target_compile_definitions(${name} PRIVATE GRID_CALL_COEFF_DIR="${CMAKE_BINARY_DIR}/coeff")
