#pragma once
// The listing of macros to a text file: the user checks which facts of each macro to write (hot key,
// name, window, text, schedule) and names the file. The macros are the rows of the main window's list,
// in the order it shows them.

#include "appkit/open_windows.h"
#include "store/macro_record.h"

#include <QDialog>
#include <QLocale>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Ui {
class TDoOutput;
}

namespace vx {

// Set while the dialog is shown.
extern bool OutputDialogOpen;

struct ListingFields {
    bool hotKey = true, name = true, window = true, text = true, schedule = true;
};

// The listing's bytes: UTF-8, the desktop's character set, each line ended by CR LF, each macro by an
// empty line. A macro's text stands as stored, its own line breaks included.
std::string macroListing(std::span<const MacroRecord> macros, const ListingFields& fields,
                         const QLocale& locale = QLocale::system());

class TDoOutput : public QDialog {
    Q_OBJECT

public:
    // Reads a macro of the list (its slot) into the record; false when it could not (the user has been
    // told why). It must outlive the dialog.
    using MacroReader = std::function<bool(int slot, MacroRecord& record)>;

    TDoOutput(std::vector<int> listedSlots, MacroReader read, QWidget* owner = nullptr);
    ~TDoOutput() override;

    void OkButtonClick();

private:
    ListingFields checkedFields() const;
    // Writes the listing; false when a macro could not be read or the file not written.
    bool writeListing(const std::string& path, const ListingFields& fields);

    std::unique_ptr<Ui::TDoOutput> m_ui;
    std::vector<int> m_slots;
    MacroReader m_read;
    OpenWindowFlag m_open{this, &OutputDialogOpen};
};

} // namespace vx
