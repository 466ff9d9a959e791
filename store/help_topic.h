#pragma once
// Help topics are HTML pages in the program's help folder, opened by topic name. Showing a page goes
// through one seam, as message boxes do: the GUI installs a presenter with a help window, tests install
// a recorder.

#include <optional>
#include <string>
#include <string_view>

namespace vx {

class HelpPresenter {
public:
    virtual ~HelpPresenter() = default;
    // Shows the page (an existing file, perhaps followed by "#" and a place on it) in the help window.
    virtual void showPage(const std::string& path) = 0;
};

// The presenter stays owned by the caller; nullptr puts back the fallback, which has no window and
// writes the page's path to standard error.
void installHelpPresenter(HelpPresenter* presenter);
HelpPresenter& helpPresenter();

// The folder of the help pages, ending in "/": $VEXARO_HELP_DIR, else "help/" beside the program, else
// the installed share folder ("../share/vexaro/help/" from the program's folder). Empty when none
// exists.
std::string helpFolder();

// The program's contents page, the page of no topic and of the help window's Contents button:
// "Contents.htm", Vexaro's, unless the program sets its own (faultpost's pages are of their own).
void setHelpContentsPage(std::string page);
const std::string& helpContentsPage();

// The page of a topic in a help folder: no topic is the contents page, a topic holding ".htm" is a file
// name as it stands, any other gets ".htm" appended.
std::string helpTopicPath(std::string_view folder, std::string_view topic);

// Shows a topic (an empty topic shows the contents; "page.htm#place" a place on a page). A missing page
// gets the "Help Error" box.
void ShowHelpTopic(std::string_view topic = {});

} // namespace vx
