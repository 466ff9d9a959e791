#include "shell/stack_symbolizer.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace vx {

namespace {

std::string demangle(const char* name) {
    int status = 0;
    char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && plain ? plain : name;
    std::free(plain);
    return out;
}

std::string hex(unsigned long long value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, 16).ptr;
    return "0x" + std::string(buffer, end);
}

char* gDebugInfoPath = nullptr;

} // namespace

struct StackSymbolizer::Modules {
    struct Entry {
        Dwfl* dwfl = nullptr;
        Dwfl_Module* module = nullptr;
    };
    std::map<std::string, Entry> byPath;

    ~Modules() {
        for (auto& [path, entry] : byPath)
            if (entry.dwfl)
                dwfl_end(entry.dwfl);
    }

    Dwfl_Module* find(const std::string& path) {
        auto it = byPath.find(path);
        if (it != byPath.end())
            return it->second.module;
        static const Dwfl_Callbacks callbacks = {
            .find_elf = dwfl_build_id_find_elf,
            .find_debuginfo = dwfl_standard_find_debuginfo,
            .section_address = dwfl_offline_section_address,
            .debuginfo_path = &gDebugInfoPath,
        };
        Entry entry;
        entry.dwfl = dwfl_begin(&callbacks);
        if (entry.dwfl) {
            // Placed at its own link-time addresses: offsets from the lowest mapping then line up with
            // the module's lowest address.
            entry.module = dwfl_report_elf(entry.dwfl, path.c_str(), path.c_str(), -1, 0, false);
            dwfl_report_end(entry.dwfl, nullptr, nullptr);
        }
        return byPath.emplace(path, entry).first->second.module;
    }
};

bool parseRawFrame(std::string_view line, RawFrame& out) {
    const std::size_t blank = line.find(' ');
    const std::size_t plus = line.rfind("+0x");
    if (!line.starts_with("0x") || blank == std::string_view::npos || plus == std::string_view::npos ||
        plus <= blank + 1 || line[blank + 1] != '/')
        return false;
    const std::string_view offset = line.substr(plus + 3);
    const auto [end, ec] = std::from_chars(offset.data(), offset.data() + offset.size(), out.offset, 16);
    if (ec != std::errc() || end != offset.data() + offset.size() || offset.empty())
        return false;
    out.address = std::string(line.substr(0, blank));
    out.module = std::string(line.substr(blank + 1, plus - blank - 1));
    return true;
}

StackSymbolizer::StackSymbolizer() : m_modules(std::make_unique<Modules>()) {}
StackSymbolizer::~StackSymbolizer() = default;

std::string StackSymbolizer::symbolize(std::string_view line, bool returnAddress) {
    RawFrame frame;
    if (!parseRawFrame(line, frame))
        return std::string(line);
    std::string out = frame.address + " " + std::filesystem::path(frame.module).filename().string() + "+" +
                      hex(frame.offset);
    Dwfl_Module* module = m_modules->find(frame.module);
    if (!module)
        return out;
    Dwarf_Addr low = 0;
    dwfl_module_info(module, nullptr, &low, nullptr, nullptr, nullptr, nullptr, nullptr);
    const Dwarf_Addr address = low + frame.offset - (returnAddress && frame.offset > 0 ? 1 : 0);
    GElf_Sym symbol;
    GElf_Off symbolOffset = 0;
    if (const char* name =
            dwfl_module_addrinfo(module, address, &symbolOffset, &symbol, nullptr, nullptr, nullptr))
        out += " " + demangle(name) + "+" + hex(symbolOffset + (returnAddress && frame.offset > 0 ? 1 : 0));
    if (Dwfl_Line* source = dwfl_module_getsrc(module, address)) {
        int lineNumber = 0;
        if (const char* file = dwfl_lineinfo(source, nullptr, &lineNumber, nullptr, nullptr, nullptr))
            out += " (" + std::string(file) + ":" + std::to_string(lineNumber) + ")";
    }
    return out;
}

} // namespace vx
