#include "editor/add_hot_key.h"

#include "editor/capture_keys.h"
#include "editor/hot_key_choice.h"
#include "platform/clock.h"
#include "platform/text_codec.h"
#include "scheduler/schedule_block.h"
#include "store/help_topic.h"
#include "store/hot_keys.h"
#include "store/message_box.h"
#include "ui_add_hot_key.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace vx {

bool AddHotKeyDialogOpen = false;

namespace {
constexpr int kDesignHeight = 334;
constexpr int kTextTop = 2;
} // namespace

TAddNewHotKey::TAddNewHotKey(HookShare& share, ConfigRec& config, MacroRecord& current, PickerHost& host,
                             QWidget* parent)
    : HotKeyPicker(share, config, current, host, parent), m_ui(std::make_unique<Ui::TAddNewHotKey>()) {
    m_ui->setupUi(this);
    bindControls({m_ui->KeyList, m_ui->HotKeyEntry, m_ui->TimedMacro, m_ui->pnlHotKey, m_ui->frmeSched},
                 kDesignHeight, kTextTop);
    connect(m_ui->TimedMacro, &QCheckBox::toggled, this, &TAddNewHotKey::TimedMacroClick);
    connect(m_ui->EnterKeyButton, &QPushButton::clicked, this, &TAddNewHotKey::DoModify);
    connect(m_ui->CaptureKeyButton, &QPushButton::clicked, this, &TAddNewHotKey::DoCapture);
    connect(m_ui->AbortButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->btnHelp, &QPushButton::clicked, this, [] { ShowHelpTopic("add_hotkey"); });
}

TAddNewHotKey::~TAddNewHotKey() = default;

void TAddNewHotKey::showEvent(QShowEvent* event) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move((area.width() - width()) / 2, (area.height() - height()) / 2);
    }
    ListFill();
    m_ui->HotKeyEntry->setFocus();
    DefaultTimer(m_current, platform::clock().localNow().date());
    m_ui->frmeSched->setScale(Scale);
    m_ui->frmeSched->LoadSchedule();
    GlobalKeyUsed = globalKeysUsed(m_share, true);
    m_ui->TimedMacro->setEnabled(AllowEnter);
    m_ui->EnterKeyButton->setEnabled(AllowEnter);
    m_ui->CaptureKeyButton->setEnabled(AllowCapture);
    QDialog::showEvent(event);
}

void TAddNewHotKey::keyChosen(bool) {
    m_ui->CaptureKeyButton->setEnabled(AllowCapture);
    CheckForGlobals();
}

// Recording makes a global macro: a key that a global macro holds cannot take another.
void TAddNewHotKey::CheckForGlobals() {
    const int code = selectedCode();
    if (code < 0)
        return;
    m_ui->CaptureKeyButton->setEnabled(AllowCapture && !GlobalKeyUsed[static_cast<std::size_t>(code)]);
}

void TAddNewHotKey::TimedMacroClick() {
    const bool timed = m_ui->TimedMacro->isChecked();
    showPanels(timed);
    m_ui->CaptureKeyButton->setEnabled(!timed && AllowCapture);
    if (timed)
        fitToPanel(m_ui->frmeSched);
    else
        resize(width(), static_cast<int>(std::lround(kDesignHeight * Scale)));
}

void TAddNewHotKey::DoModify() {
    if (m_ui->TimedMacro->isChecked()) {
        m_current.HotKey = kTimedMacroCode;
        m_ui->frmeSched->SaveSchedule();
    } else {
        const int code = selectedCode();
        if (code < 0) {
            ShowMessageBox(0, "No hotkey selected.  Please select one.", "Error", mb::Ok);
            return;
        }
        if (!confirmReserved(code, "\r\n"))
            return;
        m_current.HotKey = static_cast<std::uint16_t>(code);
    }
    Accepted = true;
    accept();
}

void TAddNewHotKey::DoCapture() {
    const int code = selectedCode();
    if (code < 0) {
        ShowMessageBox(0, "No hotkey selected.  Please select one.", "Error", mb::Ok);
        return;
    }
    CaptureChosen = true;
    {
        TCaptureKeys capture(m_share, m_config, m_current, m_host, this);
        capture.setHotKeyLabel(fromCp1252(hotKeyName(static_cast<std::uint16_t>(code))));
        capture.CaptureSlot = NewSlot;
        capture.ExistingMacro = false;
        capture.CountRaised = false;
        m_current.HotKey = static_cast<std::uint16_t>(code);
        capture.exec();
        CaptureExisting = capture.ExistingMacro;
        CaptureCountRaised = capture.CountRaised;
    }
    m_host.FillList();
    reject();
}

} // namespace vx
