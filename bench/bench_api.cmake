# Included by bench/CMakeLists.txt for bench_api: the public library.
target_link_libraries(${name} PRIVATE ionoplan)
