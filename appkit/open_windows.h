#pragma once
// Every secondary window of the program (the editor, each dialog, the capture box) is marked open while
// it exists: the main window does not hide itself on deactivation while one is, and the reload message
// closes them all. A window holds an OpenWindowFlag for its lifetime; where the window has a flag of its
// own name that other code reads (EditorOpen, CaptureDialogOpen, ...), the guard sets that too.

#include <QPointer>
#include <QWidget>

namespace vx {

class OpenWindowFlag {
public:
    // flag, when given, must outlive the guard; it is true while the guard lives.
    explicit OpenWindowFlag(QWidget* window, bool* flag = nullptr);
    ~OpenWindowFlag();
    OpenWindowFlag(const OpenWindowFlag&) = delete;
    OpenWindowFlag& operator=(const OpenWindowFlag&) = delete;
    QWidget* window() const { return m_window; }

private:
    QPointer<QWidget> m_window;
    bool* m_flag;
};

// True while any secondary window is open.
bool anySecondaryWindowOpen();
// Closes every open secondary window (a dialog is rejected), newest first.
void closeSecondaryWindows();

} // namespace vx
