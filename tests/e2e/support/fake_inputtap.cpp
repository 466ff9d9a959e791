// A hook library with the four entry points of the real one and another version: vexaro must refuse it.

#include <cstdint>
#include <cstring>

extern "C" {

__attribute__((visibility("default"))) void keyGetVersion(char* buffer) {
    std::strcpy(buffer, "3.0.5.9");
}
__attribute__((visibility("default"))) std::uint32_t InputTapKeyboard() {
    return 1;
}
__attribute__((visibility("default"))) std::uint32_t InputTapMouse() {
    return 2;
}
__attribute__((visibility("default"))) void KeyUnHook(std::uint32_t) {}
}
