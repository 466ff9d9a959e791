#include "editor/do_delay.h"

#include "editor/box_validators.h"
#include "platform/text_codec.h"
#include "ui_do_delay.h"

#include <QLocale>

namespace vx {

bool DoDelayOpen = false;

TDoDelay::TDoDelay(int mode, QWidget* parent)
    : CommandDialog(parent, &DoDelayOpen, mode == DelayMode ? "delay" : ""),
      m_ui(std::make_unique<Ui::TDoDelay>()), m_mode(mode) {
    m_ui->setupUi(this);
    connectButtons();
    if (m_mode == AltKeypadMode) {
        setWindowTitle(QStringLiteral("Alt Keypad Sequence"));
        m_ui->lblValue->setText(QStringLiteral("Keypad Numbers: "));
        m_ui->edtValue->setMaxLength(4);
        acceptDigitsOnly(m_ui->edtValue);
    } else {
        acceptDecimal(m_ui->edtValue, QLocale::system().decimalPoint());
    }
}

TDoDelay::~TDoDelay() = default;

TagResult TDoDelay::buildResult() {
    const std::string text = boxText(m_ui->edtValue);
    if (m_mode == AltKeypadMode)
        return writeAltKeypad(text);
    return writeDelay(text, toCp1252(QLocale::system().decimalPoint()));
}

QWidget* TDoDelay::fieldWidget(TagField) {
    return m_ui->edtValue;
}

} // namespace vx
