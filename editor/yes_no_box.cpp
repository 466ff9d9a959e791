#include "editor/yes_no_box.h"

#include "platform/text_codec.h"
#include "platform/win_types.h"
#include "platform/window_system.h"
#include "ui_yes_no_box.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace vx {

namespace {

constexpr int kDesignUnits = 153;

class DialogPresenter final : public YesNoPresenter {
public:
    int show(std::string_view message, std::string_view caption, bool okBox, bool& doNotAsk) override {
        TfrmYesNo box;
        box.setWindowTitle(fromCp1252(caption));
        box.setMessage(message);
        box.setDoNotAsk(doNotAsk);
        if (okBox)
            box.makeOkBox();
        const int result = box.exec();
        doNotAsk = box.doNotAsk();
        return okBox || result == IDYES ? IDYES : IDNO;
    }
};

DialogPresenter gDialogs;
YesNoPresenter* gPresenter = nullptr;

YesNoPresenter& presenter() {
    return gPresenter ? *gPresenter : gDialogs;
}

} // namespace

YesNoHeights yesNoHeights(int labelHeight, int designHeight) {
    const double unit = static_cast<double>(designHeight) / kDesignUnits;
    YesNoHeights h;
    h.frame = labelHeight + static_cast<int>(std::lround(8 * unit));
    h.form = h.frame + static_cast<int>(std::lround(60 * unit));
    return h;
}

TfrmYesNo::TfrmYesNo() : QDialog(nullptr), m_ui(std::make_unique<Ui::TfrmYesNo>()) {
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    connect(m_ui->btnYes, &QPushButton::clicked, this, [this] { done(IDYES); });
    connect(m_ui->btnNo, &QPushButton::clicked, this, [this] { done(IDNO); });
}

TfrmYesNo::~TfrmYesNo() = default;

void TfrmYesNo::setMessage(std::string_view message) {
    QString text = fromCp1252(message);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    m_ui->lblMessage->setText(text);
}

bool TfrmYesNo::doNotAsk() const {
    return m_ui->cbxNoAsk->isChecked();
}
void TfrmYesNo::setDoNotAsk(bool checked) {
    m_ui->cbxNoAsk->setChecked(checked);
}

void TfrmYesNo::makeOkBox() {
    m_ui->btnNo->hide();
    m_ui->btnYes->setText(QStringLiteral("OK"));
    m_ui->btnYes->move((width() - m_ui->btnYes->width()) / 2, m_ui->btnYes->y());
}

void TfrmYesNo::fitToMessage() {
    // The design height is that of the form as drawn; the units scale with it.
    static const int designHeight = [] {
        QDialog probe;
        Ui::TfrmYesNo ui;
        ui.setupUi(&probe);
        return probe.height();
    }();
    QLabel* label = m_ui->lblMessage;
    const int labelHeight = std::max(label->heightForWidth(label->width()), label->fontMetrics().height());
    const YesNoHeights h = yesNoHeights(labelHeight, designHeight);
    QFrame* frame = m_ui->pnlMessage;
    const int shift = h.frame - frame->height();
    label->resize(label->width(), labelHeight);
    frame->resize(frame->width(), h.frame);
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->cbxNoAsk, m_ui->btnYes, m_ui->btnNo})
        w->move(w->x(), w->y() + shift);
    setFixedSize(width(), h.form);
}

void TfrmYesNo::showEvent(QShowEvent* event) {
    fitToMessage();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
    raise();
    activateWindow();
    // Also when the window manager comes up only after the box: it asks for a key at start.
    platform::windowSystem().activateWhenManaged(static_cast<WindowHandle>(winId()));
}

void installYesNoPresenter(YesNoPresenter* p) {
    gPresenter = p;
}

int AskYesNo(std::string_view message, std::string_view caption, bool& doNotAsk) {
    return presenter().show(message, caption, false, doNotAsk);
}

void ShowOkBox(std::string_view message, std::string_view caption, bool& suppressed) {
    if (suppressed)
        return;
    suppressed = false;
    presenter().show(message, caption, true, suppressed);
}

} // namespace vx
