#include "editor/hot_key_picker.h"

#include "editor/desktop_hot_keys.h"
#include "editor/hot_key_choice.h"
#include "platform/text_codec.h"
#include "scheduler/ui/schedule_frame.h"
#include "store/hot_keys.h"
#include "store/message_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cmath>

namespace vx {

namespace {

// A row's flag: its key is reserved (by the desktop or the program).
constexpr int kReservedRole = Qt::UserRole + 1;

// Draws a row in two columns, the name and its use, reserved keys in red.
class KeyRowDelegate final : public QStyledItemDelegate {
public:
    KeyRowDelegate(int textTop, QObject* parent) : QStyledItemDelegate(parent), m_textTop(textTop) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const QPalette& palette = option.palette;
        painter->save();
        painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
        QFont font = option.font;
        font.setBold(false);
        font.setItalic(false);
        painter->setFont(font);
        const bool reserved = index.data(kReservedRole).toBool();
        painter->setPen(reserved   ? QColor(255, 0, 0)
                        : selected ? palette.color(QPalette::HighlightedText)
                                   : palette.color(QPalette::Text));
        const KeyListRowParts parts = splitKeyListRow(toCp1252(index.data().toString()));
        const int baseline = option.rect.top() + m_textTop + QFontMetrics(font).ascent();
        painter->drawText(QPoint(option.rect.left() + 2, baseline), fromCp1252(parts.name));
        painter->drawText(QPoint(option.rect.left() + option.rect.width() / 5 * 3, baseline),
                          fromCp1252(parts.use));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), QFontMetrics(option.font).height() + 2 * m_textTop));
        return size;
    }

private:
    int m_textTop;
};

// A list wide enough that, with the use drawn at three fifths of a row, the longest hot-key name ends
// a blank before it and the longest use ("500 macros in use") ends inside the row.
int keyListWidth(const QListWidget& list) {
    const QFontMetricsF metrics(list.font());
    qreal name = 0;
    for (int code = 0; code < kHotKeyCount; ++code)
        name = std::max(name,
                        metrics.horizontalAdvance(fromCp1252(hotKeyName(static_cast<std::uint16_t>(code)))));
    qreal use = 0;
    for (const int count : {0, 1, kSlotCount})
        use = std::max(use,
                       metrics.horizontalAdvance(fromCp1252(splitKeyListRow(keyListRowText(0, count)).use)));
    const qreal blank = metrics.horizontalAdvance(QLatin1Char(' '));
    // Whole fifths, as the row is cut in integers.
    const int fifth = static_cast<int>(std::ceil(std::max((2 + name + blank) / 3, (use + blank) / 2)));
    return 5 * fifth + 2 * list.frameWidth() +
           list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list);
}

} // namespace

HotKeyPicker::HotKeyPicker(HookShare& share, ConfigRec& config, MacroRecord& current, PickerHost& host,
                           QWidget* parent)
    : QDialog(parent), m_share(share), m_config(config), m_current(current), m_host(host) {
    // The hook posts a pressed combination's code with WM_USER+1 to this window while the entry field
    // has the focus.
    m_messages =
        platform::messageQueue().createMessageWindow([this](std::uint32_t message, WParam wParam, LParam) {
            if (message == WM_USER + 1)
                pressedKey(static_cast<int>(wParam));
        });
}

HotKeyPicker::~HotKeyPicker() {
    setSecondaryWindow(false);
}

void HotKeyPicker::bindControls(const Controls& controls, int designHeight, int textTop) {
    m_c = controls;
    Scale = designHeight > 0 ? static_cast<double>(height()) / designHeight : 1.0;
    m_c.KeyList->setItemDelegate(new KeyRowDelegate(textTop, m_c.KeyList));
    m_c.KeyList->setMinimumWidth(keyListWidth(*m_c.KeyList));
    m_c.KeyList->setUniformItemSizes(true);
    m_c.KeyList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_c.HotKeyEntry->setReadOnly(true);
    m_c.HotKeyEntry->setContextMenuPolicy(Qt::NoContextMenu);
    QPalette palette = m_c.HotKeyEntry->palette();
    palette.setColor(QPalette::Text, palette.color(QPalette::WindowText));
    m_c.HotKeyEntry->setPalette(palette);
    m_c.HotKeyEntry->installEventFilter(this);
    m_c.frmeSched->installEventFilter(this);
    m_c.frmeSched->setCurrentMacro(&m_current);
    m_c.frmeSched->hide();
    connect(m_c.KeyList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_choosing || row < 0)
            return;
        m_c.HotKeyEntry->setText(fromCp1252(hotKeyName(static_cast<std::uint16_t>(row))));
        m_c.TimedMacro->setChecked(false);
        keyChosen(false);
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            setSecondaryWindow(m_c.HotKeyEntry->hasFocus());
        else
            setSecondaryWindow(false);
    });
}

void HotKeyPicker::ListFill() {
    const std::array<int, kHotKeyCount> counts = hotKeyUseCounts(m_share);
    m_c.KeyList->clear();
    QStringList rows;
    rows.reserve(kHotKeyCount);
    for (int code = 0; code < kHotKeyCount; ++code)
        rows << fromCp1252(
            keyListRowText(static_cast<std::uint16_t>(code), counts[static_cast<std::size_t>(code)]));
    m_c.KeyList->addItems(rows);
    m_desktopKeys = desktopHotKeys(m_share, m_host.refusedHotKeys());
    for (int code = 0; code < kHotKeyCount; ++code)
        if (reservedBy(static_cast<std::uint16_t>(code), m_desktopKeys))
            m_c.KeyList->item(code)->setData(kReservedRole, true);
}

int HotKeyPicker::selectedCode() const {
    const QListWidgetItem* item = m_c.KeyList->currentItem();
    return item && item->isSelected() ? m_c.KeyList->row(item) : -1;
}

void HotKeyPicker::showChoice(int code) {
    m_choosing = true;
    m_c.KeyList->setCurrentRow(code);
    m_c.KeyList->scrollToItem(m_c.KeyList->item(code));
    m_choosing = false;
    m_c.HotKeyEntry->setText(fromCp1252(hotKeyName(static_cast<std::uint16_t>(code))));
    m_c.TimedMacro->setChecked(false);
}

void HotKeyPicker::pressedKey(int code) {
    if (code >= 0 && code < m_c.KeyList->count())
        showChoice(code);
    keyChosen(true);
}

bool HotKeyPicker::confirmReserved(int code, std::string_view lineBreak) {
    const auto owner = reservedBy(static_cast<std::uint16_t>(code), m_desktopKeys);
    if (!owner)
        return true;
    const int answer =
        ShowMessageBox(0, reservedKeyQuestion(static_cast<std::uint16_t>(code), *owner, lineBreak), "Vexaro",
                       mb::YesNo | mb::IconWarning);
    if (answer == IDYES)
        return true;
    m_c.HotKeyEntry->setFocus();
    return false;
}

void HotKeyPicker::showPanels(bool timed) {
    m_c.pnlHotKey->setVisible(!timed);
    m_c.frmeSched->setVisible(timed);
}

void HotKeyPicker::fitToPanel(QWidget* panel) {
    const int margin = static_cast<int>(std::lround(8 * Scale));
    resize(width(), panel->sizeHint().height() + margin);
}

void HotKeyPicker::setSecondaryWindow(bool on) {
    if (m_messages)
        SetSecWind(m_share, m_messages->handle(), on);
}

bool HotKeyPicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_c.frmeSched) {
        if (event->type() == QEvent::LayoutRequest && m_c.frmeSched->isVisible())
            fitToPanel(m_c.frmeSched);
        return false;
    }
    if (watched != m_c.HotKeyEntry)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        setSecondaryWindow(true);
        break;
    case QEvent::FocusOut:
        setSecondaryWindow(false);
        break;
    case QEvent::ShortcutOverride: {
        // A combination the field takes is no shortcut of the dialog: Alt+C chooses Alt+C here.
        auto* key = static_cast<QKeyEvent*>(event);
        if (hotKeyCodeOfQtKey(key->key(), key->modifiers())) {
            key->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto code = hotKeyCodeOfQtKey(key->key(), key->modifiers());
        if (!code)
            return false;
        // Chosen at once, so a button pressed right after takes this key. Where the hook reports keys
        // too, its report follows and has the last word (it reads the keyboard's own layout).
        pressedKey(*code);
        return true; // Ctrl+Enter, Escape, Shift+Tab are hot keys here, not the dialog's keys
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // The click that puts the cursor in the field is no choice; later ones are.
        if (!m_c.HotKeyEntry->hasFocus())
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (const auto code = hotKeyCodeOfQtButton(mouse->button(), mouse->modifiers()))
            pressedKey(*code);
        return true;
    }
    default:
        break;
    }
    return false;
}

void HotKeyPicker::done(int result) {
    setSecondaryWindow(false);
    QDialog::done(result);
}

} // namespace vx
