#include "editor/date_or_time.h"

#include "editor/date_wait_tag_writers.h"
#include "platform/text_codec.h"
#include "playback/date_time_formats.h"
#include "store/config_rec.h"
#include "ui_date_or_time.h"

#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace vx {

bool DateOrTimeOpen = false;

namespace {

constexpr int kExampleRole = Qt::UserRole;

// Each format in two columns: its text 2 pixels from the left, and the example from the middle.
class FormatDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem background(option);
        initStyleOption(&background, index);
        background.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &background, painter);
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect r = option.rect;
        const QRect left(r.left() + 2, r.top(), r.width() / 2 - 2, r.height());
        const QRect right(r.left() + r.width() / 2, r.top(), r.width() - r.width() / 2, r.height());
        painter->drawText(left, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
        painter->drawText(right, Qt::AlignLeft | Qt::AlignVCenter, index.data(kExampleRole).toString());
        painter->restore();
    }
};

} // namespace

TDateOrTime::TDateOrTime(int mode, ConfigRec& config, QWidget* parent)
    : CommandDialog(parent, &DateOrTimeOpen, mode == TimeMode ? "time" : "date"),
      m_ui(std::make_unique<Ui::TDateOrTime>()), m_mode(mode), m_config(config) {
    m_ui->setupUi(this);
    connectButtons();
    m_ui->lstFormats->setItemDelegate(new FormatDelegate(m_ui->lstFormats)); // owned by the list
    // Double clicking a format chooses it, as OK does.
    connect(m_ui->lstFormats, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(m_ui->cbxNoZeros, &QCheckBox::toggled, this, &TDateOrTime::showExamples);
}

TDateOrTime::~TDateOrTime() = default;

void TDateOrTime::showEvent(QShowEvent* event) {
    const bool time = m_mode == TimeMode;
    setWindowTitle(time ? QStringLiteral("Time") : QStringLiteral("Date"));
    m_ui->lblTitle->setText(time ? QStringLiteral("Select Time Format")
                                 : QStringLiteral("Select Date Format"));
    m_ui->lstFormats->clear();
    const int rows = time ? static_cast<int>(TimeFormats.size()) : static_cast<int>(DateFormats.size());
    for (int row = 1; row <= rows; ++row) {
        const std::string_view format = time ? TimeFormats[row - 1] : DateFormats[row - 1];
        new QListWidgetItem(fromCp1252(format), m_ui->lstFormats); // owned by the list
    }
    const int stored = time ? m_config.LastTimeFormat : m_config.LastDateFormat;
    m_ui->lstFormats->setCurrentRow(storedFormatRow(stored, rows) - 1);
    const QSignalBlocker quiet(m_ui->cbxNoZeros);
    m_ui->cbxNoZeros->setChecked(time ? m_config.SuppressZerosInTime : m_config.SuppressZerosInDate);
    showExamples();
    CommandDialog::showEvent(event);
    m_ui->lstFormats->setFocus(Qt::OtherFocusReason);
}

void TDateOrTime::showExamples() {
    // Each format applied to one fixed moment, 30 March 1997, 15:04:23, as the tag types it with the
    // leading-zeros box as it stands.
    const bool time = m_mode == TimeMode;
    const bool zeros = !m_ui->cbxNoZeros->isChecked();
    for (int row = 1; row <= m_ui->lstFormats->count(); ++row) {
        const std::string example = time ? formatTimeRow(row, zeros, QTime(15, 4, 23))
                                         : formatDateRow(row, zeros, QDate(1997, 3, 30));
        m_ui->lstFormats->item(row - 1)->setData(kExampleRole, fromCp1252(example));
    }
}

TagResult TDateOrTime::buildResult() {
    const bool time = m_mode == TimeMode;
    const int index = std::max(m_ui->lstFormats->currentRow(), 0);
    const bool noZeros = m_ui->cbxNoZeros->isChecked();
    (time ? m_config.LastTimeFormat : m_config.LastDateFormat) = index;
    (time ? m_config.SuppressZerosInTime : m_config.SuppressZerosInDate) = noZeros;
    return TagResult::accept(writeDateOrTime(time, index + 1, noZeros));
}

} // namespace vx
