#include "shell/command_line.h"

#include "store/text_format.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace vx {
namespace {

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// An argument that the program reads as one of its switches: it ends a path that runs over arguments.
bool isSwitch(std::string_view arg) {
    const std::string u = upper(arg);
    if (u == "/HIDE" || u == "/B" || u == "/S" || u == "/BA" || u == "/NLM" || u == "/N")
        return true;
    if (startsWith(u, "/F") || startsWith(u, "/IC"))
        return true;
    if (u.size() == 3 && startsWith(u, "/A") && std::isdigit(static_cast<unsigned char>(u[2])))
        return true;
    return u.size() > 3 && startsWith(u, "/SM") && std::all_of(u.begin() + 3, u.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c));
           });
}

// The path after a switch of `prefixLength` characters in args[at]: the rest of that argument, then the
// following arguments joined by blanks up to the next switch; blanks trimmed. After a bare switch the
// next argument is the path whatever it looks like (the desktop passes "/F" and the file apart, and a
// file such as /fs/team.vxm is no switch). Returns the index of the last argument of the path.
std::size_t takePath(std::span<const std::string> args, std::size_t at, std::size_t prefixLength,
                     std::string& path) {
    std::string joined = args[at].substr(prefixLength);
    std::size_t last = at;
    const bool bare = joined.empty();
    for (std::size_t i = at + 1; i < args.size() && ((bare && i == at + 1) || !isSwitch(args[i])); ++i) {
        joined += ' ';
        joined += args[i];
        last = i;
    }
    path = TrimBlanks(joined);
    return last;
}

} // namespace

CommandLine ParseCommandLine(std::span<const std::string> args) {
    CommandLine line;
    for (const std::string& arg : args)
        if (arg.find("/HIDE") != std::string::npos)
            line.hide = true;

    bool fileSeen = false, importSeen = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string u = upper(args[i]);
        if (u == "/HIDE") {
            continue;
        } else if (u == "/B") {
            line.params.push_back({CommandParam::BrowseMode, {}, 0});
        } else if (u == "/S") {
            line.params.push_back({CommandParam::AutoSync, {}, 0});
        } else if (u == "/BA") {
            line.params.push_back({CommandParam::BrowseAllMode, {}, 0});
        } else if (u == "/NLM") {
            line.params.push_back({CommandParam::NoGuide, {}, 0});
        } else if (startsWith(u, "/IC")) {
            // The pieces of the path are not switches: a path such as /net/... never turns network mode on.
            std::string path;
            const std::size_t last = takePath(args, i, 3, path);
            if (!importSeen)
                line.importSettings = path;
            importSeen = true;
            i = last;
        } else if (startsWith(u, "/F")) {
            std::string path;
            const std::size_t last = takePath(args, i, 2, path);
            std::erase(path, '"');
            i = last;
            // A switch with nothing after it names no file: the desktop's menu starts the program
            // with its desktop entry's "/F %f" and no file.
            if (path.empty())
                continue;
            if (!fileSeen)
                line.params.push_back({CommandParam::OpenFile, path, 0});
            fileSeen = true;
        } else if (startsWith(u, "/N")) {
            line.params.push_back({CommandParam::NetworkMode, {}, 0});
        } else if (startsWith(u, "/SM")) {
            long long minutes = 0;
            if (parseDecimal(std::string_view(u).substr(3), minutes) && minutes >= 1 && minutes <= 98)
                line.params.push_back({CommandParam::SyncMinutes, {}, static_cast<int>(minutes)});
        } else if (startsWith(u, "/A")) {
            if (u.size() > 2 && u[2] >= '0' && u[2] <= '7')
                line.params.push_back({CommandParam::ProgramHotKey, {}, u[2] - '0'});
        }
    }
    return line;
}

std::string absoluteFileName(std::string_view name) {
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(name), ec);
    return ec || name.empty() ? std::string(name) : path.lexically_normal().string();
}

} // namespace vx
