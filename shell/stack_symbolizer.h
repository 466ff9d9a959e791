#pragma once
// Names for the raw stack frames of a crash report: "0x<address> <module path>+0x<offset>" becomes
// "0x<address> <module>+0x<offset> <function>+0x<n> (<file>:<line>)", from the module file's symbol table
// and debug information (libdw). Runs in the crash helper, after the program that failed is gone.

#include <memory>
#include <string>
#include <string_view>

namespace vx {

class StackSymbolizer {
public:
    StackSymbolizer();
    ~StackSymbolizer();
    StackSymbolizer(const StackSymbolizer&) = delete;
    StackSymbolizer& operator=(const StackSymbolizer&) = delete;

    // The named form of a raw frame line; any other line comes back unchanged. A return address (every
    // frame but the faulting instruction itself) is looked up one byte earlier, inside the call.
    std::string symbolize(std::string_view line, bool returnAddress);

private:
    struct Modules;
    std::unique_ptr<Modules> m_modules;
};

// The parts of a raw frame line; false for a line of another form.
struct RawFrame {
    std::string address; // "0x..." as written
    std::string module;  // the module file's path
    unsigned long long offset = 0;
};
bool parseRawFrame(std::string_view line, RawFrame& out);

} // namespace vx
