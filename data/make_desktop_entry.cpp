// Writes the installed desktop entry, the one the file association writes, for the program at the path
// given: the desktop's menu starts it, and its file managers open macro files with it.

#include "platform/atomic_file.h"
#include "store/file_association.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <installed vexaro> <vexaro.desktop>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path entry(argv[2]);
    std::error_code ec;
    std::filesystem::create_directories(entry.parent_path(), ec);
    std::string error;
    if (ec || !vx::platform::writeFileAtomically(entry, vx::macroDesktopEntry(argv[1]), 0644, &error)) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[2],
                     ec ? ec.message().c_str() : error.c_str());
        return 1;
    }
    return 0;
}
