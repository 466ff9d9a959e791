#pragma once
// The helpers of the sibling getting-started guide: whether the guide is shown at start for a product,
// the installer's link id, and starting the guide launcher on a document. The launcher is an outside
// program ("lumora"), looked for in the "Corvane" folder of the common files and beside this program.

#include <optional>
#include <string>
#include <string_view>

namespace vx {

// "Vexaro 3": the product name the main window and the preferences use with the guide.
inline constexpr std::string_view kGuideProduct = "Vexaro 3";
// The guide's document, beside the program.
inline constexpr std::string_view kGuideDocument = "VXLumora.doc";

// "?ID=" + the part after the first "-" of the installer's file name without folder and extension (the
// settings value "Install File", machine-wide first, then per user); empty when there is no "-".
std::string GetLinkIdSuffix();
// Whether the guide is to be shown at start for the product: the value "Load Lumora" under
// "Software\Corvane\Lumora Guide\" + product (the key is created when missing) holds the opposite;
// true when it is missing.
bool LoadShowGuide(std::string_view product);
void SaveShowGuide(std::string_view product, bool show);
// The launcher: "Corvane/lumora" under the common files folder, else "lumora" beside this program;
// nothing when neither exists.
std::optional<std::string> guideLauncherPath();
// The document a file names: itself when it names a folder, else the file beside this program.
std::string guideDocumentPath(std::string_view file);
// The guide is installed: its launcher and its document both exist. Nothing of the guide is offered
// otherwise.
bool guideInstalled();
// Starts the launcher on the document for the product, its parameters "/F" + document and "/N" +
// product (each one word, whatever blanks they hold). False when there is no launcher or it did not
// start.
bool StartLauncher(std::string_view product, std::string_view file);

} // namespace vx
