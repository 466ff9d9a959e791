#include "editor/capture_keys.h"

#include "platform/text_codec.h"
#include "store/help_topic.h"
#include "store/hot_keys.h"
#include "ui_capture_keys.h"

namespace vx {

bool CaptureDialogOpen = false;

namespace {
constexpr int kNicknameLength = 50;
} // namespace

TCaptureKeys::TCaptureKeys(HookShare& share, ConfigRec& config, MacroRecord& current, PickerHost& host,
                           QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TCaptureKeys>()), m_share(share), m_config(config),
      m_current(current), m_host(host) {
    m_ui->setupUi(this);
    m_ui->edtNickname->setMaxLength(kNicknameLength);
    connect(m_ui->btnStart, &QPushButton::clicked, this, &TCaptureKeys::btnStartClick);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->btnHelp, &QPushButton::clicked, this, [] { ShowHelpTopic("capturing_keystrokes"); });
}

TCaptureKeys::~TCaptureKeys() = default;

void TCaptureKeys::setHotKeyLabel(const QString& name) {
    m_ui->lblHotKey->setText(name);
}

void TCaptureKeys::showEvent(QShowEvent* event) {
    Started = false;
    m_ui->lblEndHint->setText(QStringLiteral("Press ") + m_ui->lblHotKey->text() +
                              QStringLiteral(" to end capture"));
    QString nickname;
    if (ExistingMacro) {
        const std::string_view stored = m_current.Nickname.view();
        // A launch macro's nickname starts with the 8 characters of its tag, which the user never typed.
        nickname = fromCp1252(stored.find("LAUNCH:") != std::string_view::npos
                                  ? stored.substr(std::min<std::size_t>(8, stored.size()))
                                  : stored);
    }
    m_ui->edtNickname->setText(nickname);
    m_ui->edtNickname->setFocus();
    QDialog::showEvent(event);
}

void TCaptureKeys::btnStartClick() {
    const int slot = static_cast<int>(CaptureSlot);
    if (slot < 1 || slot > kSlotCount)
        return;
    const std::string nickname = toCp1252(m_ui->edtNickname->text().left(kNicknameLength));
    m_current.Nickname = nickname;
    if (!ExistingMacro) {
        // A recorded macro is a plain global one. A recapture records the text anew and keeps what the
        // macro is bound to (its window, clipboard mode): only its keys and nickname change.
        m_current.Scope = ScopeGlobal;
        m_current.ClipboardMode = 0;
        m_current.WindowTitle = std::string_view();
        m_current.TopMostOnly = 0;
        m_share.MacroCount = m_share.MacroCount + 1;
        m_current.Enabled = 1;
        CountRaised = true;
        // The slot describes the macro to come, so the capture ends on its own hot key; it stays
        // disabled (no hot key of its own yet) until its record is written.
        m_share.HotKey[slot] = m_current.HotKey;
        m_share.Scope[slot] = ScopeGlobal;
        m_share.WinTitle[slot] = std::string_view();
        m_share.Enabled[slot] = 0;
        m_share.TopMostOnly[slot] = 0;
        m_share.InRecycleBin[slot] = 0;
        m_share.DeletedForGood[slot] = 0;
        m_share.Category[slot] = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_current.CategoryId));
        m_config.Nickname[static_cast<std::size_t>(slot - 1)] = nickname;
    }
    // The buffer is emptied (and a new macro's record handed over) once the record is complete.
    m_host.beginCapture(!ExistingMacro);
    SetCapture(m_share, true, slot, m_ui->cbxDoubleAlt->isChecked());
    Started = true;
    accept();
    m_host.getOutOfTheWay();
}

void TCaptureKeys::done(int result) {
    if (!m_closed) {
        m_closed = true;
        // Without a capture nothing will write the file: the claim goes back now.
        if (!Started)
            m_host.ReleaseSyncFile(0);
    }
    QDialog::done(result);
}

} // namespace vx
