#include "editor/quick_info.h"

#include "platform/text_codec.h"
#include "scheduler/schedule_text.h"
#include "store/hot_keys.h"
#include "ui_quick_info.h"

namespace vx {

QuickInfoTexts quickInfoTexts(const MacroRecord& record) {
    QuickInfoTexts t;
    const bool timed = record.HotKey == kTimedMacroCode;
    t.hotKey = timed ? QStringLiteral("Timed Macro") : fromCp1252(hotKeyName(record.HotKey));
    t.name = fromCp1252(record.Nickname.view());
    if (record.Scope == ScopeGlobal)
        t.window = QStringLiteral("GLOBAL");
    else
        t.window = fromCp1252(record.WindowTitle.view()) +
                   (record.TopMostOnly ? QStringLiteral(" (Top Most Only)") : QStringLiteral(" (If Active)"));
    t.clip = record.ClipboardMode ? QStringLiteral("Yes") : QStringLiteral("No");
    t.active = record.Enabled ? QStringLiteral("Yes") : QStringLiteral("No");
    t.macro = fromCp1252(record.text());
    if (timed)
        t.macro = GetSched(record) + QStringLiteral("\n--------\n") + t.macro;
    return t;
}

TfrmQInfo::TfrmQInfo(const MacroRecord& record, QWidget* owner)
    : QDialog(owner), m_ui(std::make_unique<Ui::TfrmQInfo>()), m_record(record) {
    m_ui->setupUi(this);
    connect(m_ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmQInfo::~TfrmQInfo() = default;

void TfrmQInfo::showEvent(QShowEvent* event) {
    const QuickInfoTexts t = quickInfoTexts(m_record);
    m_ui->lblHotKey->setText(t.hotKey);
    m_ui->lblName->setText(t.name);
    m_ui->lblWindow->setText(t.window);
    m_ui->lblClip->setText(t.clip);
    m_ui->lblActive->setText(t.active);
    QString text = t.macro;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_ui->mmHotKey->setPlainText(text);
    if (const QWidget* owner = parentWidget())
        move(owner->frameGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

} // namespace vx
