# Included by bench/CMakeLists.txt for bench_korva: the driver and report
# writer live in korva_lib.
target_link_libraries(${name} PRIVATE korva_lib)
