#pragma once
// Message boxes go through one seam: the GUI installs a presenter that shows real boxes, tests install
// a scripted answerer. Flags and results are those of MessageBoxA.
//
// Texts and captions are UTF-8, as the system spells what a box most often names: paths, user and
// program names, its own error messages. A name goes into a text as the bytes the system gave, and bytes
// that are not UTF-8 show as replacement marks. Text of a macro record (a nickname, a window title, a
// file name a macro gives) is Windows-1252 as stored and goes in through utf8FromCp1252(). The program's
// own words are ASCII, the same in both.

#include "platform/win_types.h"

#include <string_view>

namespace vx {

class MessageBoxPresenter {
public:
    virtual ~MessageBoxPresenter() = default;
    // Shows a modal box and returns the button chosen (IDOK, IDYES, ...).
    virtual int show(WindowHandle owner, std::string_view text, std::string_view caption,
                     std::uint32_t flags) = 0;
};

// The presenter stays owned by the caller; nullptr puts back the fallback, which writes the box to
// standard error and answers with its default button.
void installMessageBoxPresenter(MessageBoxPresenter* presenter);
MessageBoxPresenter& messageBoxPresenter();

// While it lives, every box goes to standard error and is answered by its default button, as without a
// GUI: for what is shown where nobody is there to answer (the program ending with the session). The
// presenter before comes back after.
class UnattendedBoxes {
public:
    UnattendedBoxes();
    ~UnattendedBoxes();
    UnattendedBoxes(const UnattendedBoxes&) = delete;
    UnattendedBoxes& operator=(const UnattendedBoxes&) = delete;

private:
    MessageBoxPresenter* m_previous;
};

// Shows a box on top of everything: its owner is brought to the front first, and the window that was in
// front gets the foreground back afterwards.
int ShowMessageBox(WindowHandle owner, std::string_view text, std::string_view caption, std::uint32_t flags);

// Makes the window the foreground window, the active window and the focus.
bool ForceForeground(WindowHandle window);
// Raises the window to the top of the stacking order and makes it the foreground window.
bool BringToFront(WindowHandle window);

} // namespace vx
