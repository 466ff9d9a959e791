#include "editor/program_tag_writers.h"

#include "platform/text_codec.h"
#include "store/text_format.h"

#include <QDir>

#include <filesystem>
#include <system_error>

namespace vx {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxProgramText = 299; // what playback keeps of a program or its parameters
constexpr std::size_t kMaxWaveName = 255;    // what playback keeps of a wave file's name

// The file system's name of a Windows-1252 file name, relative names taken from the folder.
fs::path localPath(std::string_view name, std::string_view currentFolder) {
    fs::path path(localFileName(name));
    if (path.is_relative())
        path = fs::path(localFileName(currentFolder)) / path;
    return path;
}

TagResult tooLong(TagField field, std::string_view what, std::size_t limit) {
    return TagResult::refuse(field, "The " + std::string(what) + " is longer than " + std::to_string(limit) +
                                        " characters.  Please correct.");
}

} // namespace

std::string absoluteName(std::string_view name, std::string_view currentFolder) {
    if (name.empty() || name.front() == '/' || currentFolder.empty())
        return std::string(name);
    std::string folder(currentFolder);
    if (folder.back() != '/')
        folder += '/';
    return folder + std::string(name);
}

bool isExistingFile(std::string_view name, std::string_view currentFolder) {
    std::error_code ec;
    return !name.empty() && fs::is_regular_file(localPath(name, currentFolder), ec);
}

bool isExistingFolder(std::string_view name, std::string_view currentFolder) {
    std::error_code ec;
    return !name.empty() && fs::is_directory(localPath(name, currentFolder), ec);
}

std::string findProgram(std::string_view program, std::string_view pathVariable,
                        std::string_view currentFolder) {
    if (program.empty() || program.find('/') != std::string_view::npos)
        return {};
    if (isExistingFile(program, currentFolder))
        return absoluteName(program, currentFolder);
    std::size_t start = 0;
    while (start <= pathVariable.size()) {
        const std::size_t colon = std::min(pathVariable.find(':', start), pathVariable.size());
        const std::string_view folder = pathVariable.substr(start, colon - start);
        // An empty entry stands for the current folder, already searched.
        if (!folder.empty()) {
            const std::string candidate =
                absoluteName(std::string(folder) + (folder.back() == '/' ? "" : "/") + std::string(program),
                             currentFolder);
            if (isExistingFile(candidate, currentFolder))
                return candidate;
        }
        start = colon + 1;
    }
    return {};
}

ProgramSearch currentProgramSearch() {
    return {toCp1252(QString::fromLocal8Bit(qgetenv("PATH"))), toCp1252(QDir::currentPath())};
}

TagResult writeActivate(const ActivateValues& values, const ProgramSearch& search) {
    const ActivateChoice choice = values.choice;
    const bool launches = choice != ActivateChoice::ActivateOnly;
    const std::string title = TrimBlanks(values.title);
    if (choice != ActivateChoice::LaunchOnly && title.empty())
        return TagResult::refuse(TagField::Title, "No entry made for Window Title.  Please correct.");
    // The title of a launch tag ends at the next "<"; every title ends at ">".
    if (TagResult bad = refuseCharacters(title, launches ? "<>" : ">", TagField::Title, "Window Title");
        bad.refused())
        return bad;
    if (!launches)
        return TagResult::accept("<ACTIVATE:" + title + ">");

    std::string program = TrimBlanks(values.program);
    const std::string folder = TrimBlanks(values.folder);
    const std::string parameters = TrimBlanks(values.parameters);
    if (TagResult bad = refuseCharacters(program, ">", TagField::Program, "program's name"); bad.refused())
        return bad;
    if (program.find('/') == std::string::npos)
        program = findProgram(program, search.pathVariable, search.currentFolder);
    else
        program = absoluteName(program, search.currentFolder);
    if (!isExistingFile(program, search.currentFolder))
        return TagResult::refuse(TagField::Program,
                                 "Specified Path and Program does not exist.  Please correct.");
    if (program.size() > kMaxProgramText)
        return tooLong(TagField::Program, "program's name", kMaxProgramText);
    if (TagResult bad = refuseCharacters(folder, ">", TagField::Folder, "default directory"); bad.refused())
        return bad;
    if (!folder.empty() && !isExistingFolder(folder, search.currentFolder))
        return TagResult::refuse(TagField::Folder,
                                 "Specified default directory does not exist.  Please correct.");
    if (TagResult bad = refuseCharacters(parameters, ">", TagField::Parameters, "program parameters");
        bad.refused())
        return bad;
    if (parameters.size() > kMaxProgramText)
        return tooLong(TagField::Parameters, "program parameters", kMaxProgramText);

    long long delay = 0;
    const std::string delayText = TrimBlanks(values.delay);
    if (!delayText.empty() && (!readWholeNumber(delayText, delay) || delay > 99))
        return TagResult::refuse(TagField::Delay, "Value must be greater than zero.");
    const std::string ss = zeroPadded(delay, 2);

    std::string command = program;
    if (!parameters.empty())
        command += "<PARAM>" + parameters;
    std::string tag;
    switch (choice) {
    case ActivateChoice::LaunchOnly:
        tag = "<LAUNCHNO:" + ss + title;
        break;
    case ActivateChoice::LaunchAndActivate:
        tag = "<LAUNCHNO3:0:" + ss + "00" + title;
        break;
    default:
        tag = "<LAUNCHYES:" + ss + title;
        break;
    }
    tag += "<LAUNCH:" + command + ">";
    if (!folder.empty())
        tag.insert(0, "<CHDIR:" + absoluteName(folder, search.currentFolder) + ">");
    return TagResult::accept(std::move(tag));
}

TagResult writeSizePosition(const SizeValues& values) {
    if (!values.resize && !values.position)
        return TagResult::refuse(TagField::Choice,
                                 "You must select either \"Resize\", \"Position\" or both.");
    const std::string title = TrimBlanks(values.title);
    if (title.empty())
        return TagResult::refuse(TagField::Title, "No Window title specified.  Please correct");
    if (TagResult bad = refuseCharacters(title, ">", TagField::Title, "Window Title"); bad.refused())
        return bad;
    long long width = 0, height = 0, left = 0, top = 0;
    std::string tag;
    if (values.resize) {
        if (!readWholeNumber(values.width, width) || width < 10 || width > 9999)
            return TagResult::refuse(
                TagField::Width, "Invalid width specified.  Width must be 10 or greater.  Please correct.");
        if (!readWholeNumber(values.height, height) || height < 30 || height > 9999)
            return TagResult::refuse(
                TagField::Height,
                "Invalid height specified.  Height must be 30 or greater.  Please correct.");
        tag = "<WSIZE:" + zeroPadded(width, 4) + "," + zeroPadded(height, 4) + title + ">";
    }
    if (values.position) {
        if (!readWholeNumber(values.left, left) || left > 9999)
            return TagResult::refuse(TagField::Left, "Invalid left position specified.  Please correct.");
        if (!readWholeNumber(values.top, top) || top > 9999)
            return TagResult::refuse(TagField::Top, "Invalid top position specified.  Please correct.");
        tag += "<WPOS:" + zeroPadded(left, 4) + "," + zeroPadded(top, 4) + title + ">";
    }
    return TagResult::accept(std::move(tag));
}

TagResult writeSwap(std::string_view file, std::string_view currentFolder) {
    const std::string name = TrimBlanks(file);
    if (TagResult bad = refuseCharacters(name, ">", TagField::File, "file name"); bad.refused())
        return bad;
    if (!isExistingFile(name, currentFolder))
        return TagResult::refuse(TagField::File, "Specified Macro File does not exist.  Please correct.");
    return TagResult::accept("<SWAP:" + absoluteName(name, currentFolder) + ">");
}

TagResult writeTextFile(std::string_view file, std::string_view currentFolder) {
    const std::string name = TrimBlanks(file);
    if (TagResult bad = refuseCharacters(name, ">", TagField::File, "file name"); bad.refused())
        return bad;
    return TagResult::accept("<TFILE:" + absoluteName(name, currentFolder) + ">");
}

const std::string_view MissingWaveText = "Specified WAV File does not exist.  Please correct.";

TagResult writeSound(SoundChoice choice, std::string_view file, bool waitToFinish,
                     std::string_view currentFolder) {
    if (choice == SoundChoice::Beep)
        return TagResult::accept("<BEEP>");
    const std::string name = TrimBlanks(file);
    if (TagResult bad = refuseCharacters(name, ">", TagField::File, "file name"); bad.refused())
        return bad;
    if (!isExistingFile(name, currentFolder))
        return TagResult::refuse(TagField::File, std::string(MissingWaveText));
    const std::string absolute = absoluteName(name, currentFolder);
    if (absolute.size() > kMaxWaveName)
        return tooLong(TagField::File, "sound file's name", kMaxWaveName);
    return TagResult::accept((waitToFinish ? "<WAV1:" : "<WAV2:") + absolute + ">");
}

} // namespace vx
