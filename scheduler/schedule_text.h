#pragma once
// Text for people: the one-line description of a macro's schedule, and the main window's caption.

#include "store/macro_record.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace vx {

// When the macro runs, in English, for the editor, the macro listing and the quick information. Times
// and dates take the locale's long formats. Only the schedule block of the record is read.
QString GetSched(const MacroRecord& record, const QLocale& locale = QLocale::system());

// How a schedule writes a time of day: the locale's long time format without the time zone. The
// descriptions and the schedule frame's time fields both take it, so they never differ in 12 or 24 hours.
QString scheduleTimeFormat(const QLocale& locale = QLocale::system());

// What the main window shows in place of the macro list.
enum class DockedView { None, RecycleBin, Editor, Other };

struct CaptionState {
    DockedView view = DockedView::None;
    QString editorNickname; // the nickname field of the docked editor
    bool showDate = false;  // the "Show Date" setting
    QDateTime now;
    bool browseMode = false;
    bool browseAllMode = false;
};

// The main window's caption: the program name, the docked view, the clock when "Show Date" is on, and
// the browse mode. The clock has no seconds, so it changes once a minute however often it is rebuilt.
QString captionText(const CaptionState& state, const QLocale& locale = QLocale::system());

} // namespace vx
