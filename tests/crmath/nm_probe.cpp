// Calls the C library's single-precision sine (through a double call on a
// float that the compiler narrows, and directly) so that the symbol check
// has something to find. Never run.
#include <cmath>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const float x = static_cast<float>(argc > 1 ? std::atof(argv[1]) : 0.5);
    const float narrowed = static_cast<float>(std::sin(static_cast<double>(x)));
    std::printf("%g %g\n", static_cast<double>(narrowed), static_cast<double>(sinf(x)));
    (void)argv;
    return 0;
}
