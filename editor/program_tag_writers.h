#pragma once
// The writers of the tags that act on windows, programs, files and sounds. File names are Windows-1252
// as the tag holds them; they are looked up as the platform layer opens them (in the file system's
// encoding). A relative name is written as the absolute name it was checked as, since playback may run
// in another current folder (a <CHDIR:> tag changes it).

#include "editor/tag_writers.h"

#include <string>
#include <string_view>

namespace vx {

// The Windows-1252 name made absolute against the folder (no change when already absolute or empty).
std::string absoluteName(std::string_view name, std::string_view currentFolder);
bool isExistingFile(std::string_view name, std::string_view currentFolder);
bool isExistingFolder(std::string_view name, std::string_view currentFolder);

// A program named without a folder, looked for in the current folder and then in every folder of the
// PATH value (":"-separated, however long); its absolute name, or empty when none holds it. No
// extension is added.
std::string findProgram(std::string_view program, std::string_view pathVariable,
                        std::string_view currentFolder);

enum class ActivateChoice { ActivateOnly, LaunchOnly, ActivateOrLaunch, LaunchAndActivate };

struct ActivateValues {
    ActivateChoice choice = ActivateChoice::ActivateOrLaunch;
    std::string title, program, parameters, folder, delay;
};

// Where a program named without a folder is looked for, and what relative names are taken from.
struct ProgramSearch {
    std::string pathVariable;
    std::string currentFolder;
};

// PATH and the current folder of this process, in Windows-1252.
ProgramSearch currentProgramSearch();

// "<ACTIVATE:title>", or a launch tag ("<LAUNCHNO:", "<LAUNCHYES:", "<LAUNCHNO3:0:") holding the
// delay, the title and "<LAUNCH:program[<PARAM>parameters]>", after "<CHDIR:folder>" when a folder is
// given.
TagResult writeActivate(const ActivateValues& values, const ProgramSearch& search);

struct SizeValues {
    std::string title;
    bool resize = false, position = false;
    std::string width, height, left, top;
};

// "<WSIZE:wwww,hhhhtitle>" and/or "<WPOS:llll,tttttitle>", the size first.
TagResult writeSizePosition(const SizeValues& values);

// "<SWAP:file>" for an existing macro file.
TagResult writeSwap(std::string_view file, std::string_view currentFolder);

// "<TFILE:file>" whether or not the file exists (the dialog asks about a missing one first).
TagResult writeTextFile(std::string_view file, std::string_view currentFolder);

// The refusal of a wave file that is not there, also shown by the dialog's Test button.
extern const std::string_view MissingWaveText;

enum class SoundChoice { Beep, Wave };
// "<BEEP>", or "<WAV1:file>" (playback waits for the end) / "<WAV2:file>" for an existing wave file.
TagResult writeSound(SoundChoice choice, std::string_view file, bool waitToFinish,
                     std::string_view currentFolder);

} // namespace vx
