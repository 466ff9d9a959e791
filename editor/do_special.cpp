#include "editor/do_special.h"

#include "editor/do_delay.h"
#include "platform/text_codec.h"
#include "ui_do_special.h"

#include <QHeaderView>

namespace vx {

bool DoSpecialOpen = false;

namespace {
constexpr int kColumns = 16, kRows = 8;
}

TDoSpecial::TDoSpecial(QWidget* parent)
    : CommandDialog(parent, &DoSpecialOpen, "symbols"), m_ui(std::make_unique<Ui::TDoSpecial>()) {
    m_ui->setupUi(this);
    connectButtons();
    connect(m_ui->btnAltKeypad, &QPushButton::clicked, this, &TDoSpecial::btnAltKeypadClick);

    QTableWidget* grid = m_ui->grdSymbols;
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setStyleSheet(QStringLiteral("QTableWidget { background: white; color: black; }"
                                       "QTableWidget::item { padding-left: 4px; padding-top: 1px; }"
                                       "QTableWidget::item:selected { background: blue; color: white; }"));
    const int cell = fontMetrics().height() + 8;
    for (int c = 0; c < kColumns; ++c)
        grid->setColumnWidth(c, cell);
    for (int r = 0; r < kRows; ++r)
        grid->setRowHeight(r, cell);
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            const auto byte = static_cast<std::uint8_t>(symbolOfCell(c, r));
            const char32_t code = cp1252ToUnicode(byte);
            // The five unassigned bytes have no glyph; their cells stay blank but can still be chosen.
            const QString glyph = code >= 0x80 && code < 0xA0 ? QString() : QString::fromUcs4(&code, 1);
            auto* item = new QTableWidgetItem(glyph); // owned by the grid
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
            grid->setItem(r, c, item);
        }
    }
    grid->setFixedSize(cell * kColumns + 2 * grid->frameWidth(), cell * kRows + 2 * grid->frameWidth());
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setCurrentCell(0, 0);
}

TDoSpecial::~TDoSpecial() = default;

void TDoSpecial::showEvent(QShowEvent* event) {
    m_altResult.clear();
    CommandDialog::showEvent(event);
    m_ui->grdSymbols->setFocus(Qt::OtherFocusReason);
}

void TDoSpecial::btnAltKeypadClick() {
    QPointer<TDoSpecial> self(this);
    const std::string code = execOwned(new TDoDelay(TDoDelay::AltKeypadMode, this),
                                       [](const TDoDelay& keypad) { return keypad.Result(); });
    if (!self || code.empty())
        return;
    m_altResult = code;
    accept();
}

TagResult TDoSpecial::buildResult() {
    if (!m_altResult.empty())
        return TagResult::accept(m_altResult);
    const int column = std::max(m_ui->grdSymbols->currentColumn(), 0);
    const int row = std::max(m_ui->grdSymbols->currentRow(), 0);
    return TagResult::accept(std::string(1, symbolOfCell(column, row)));
}

std::string runSymbolDialog(QWidget* owner) {
    return execOwned(new TDoSpecial(owner), [](const TDoSpecial& d) { return d.Result(); });
}

} // namespace vx
