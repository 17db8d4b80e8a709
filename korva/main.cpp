// Placeholder entry point; the program body comes with its own library.
#include <cstdio>

int main() {
    std::puts("korva: not yet built");
    return 0;
}
