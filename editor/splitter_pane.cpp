#include "editor/splitter_pane.h"

#include <QEvent>
#include <QSplitter>

#include <algorithm>

namespace vx {

namespace {

// The minimum asked for, but never less than the pane's controls need: a minimum set on a widget
// overrides its layout's, and the editor's F1 to F12 buttons were squeezed to slivers under it.
int paneMinimum(const QSplitter& splitter, int index, int minimum) {
    const QSize least = splitter.widget(index)->minimumSizeHint();
    return std::max(minimum, splitter.orientation() == Qt::Horizontal ? least.width() : least.height());
}

} // namespace

SplitterPane::SplitterPane(QSplitter& splitter, int index, int stored, int minimum)
    : QObject(&splitter), m_splitter(splitter), m_index(index),
      m_wanted(std::max(stored, paneMinimum(splitter, index, minimum))) {
    QWidget* pane = splitter.widget(index);
    if (splitter.orientation() == Qt::Horizontal)
        pane->setMinimumWidth(paneMinimum(splitter, index, minimum));
    else
        pane->setMinimumHeight(paneMinimum(splitter, index, minimum));
    connect(&splitter, &QSplitter::splitterMoved, this, [this] { m_moved = true; });
    splitter.installEventFilter(this);
    apply();
}

int SplitterPane::size() const {
    return m_splitter.sizes().value(m_index, m_wanted);
}

int SplitterPane::sizeToStore(int stored) const {
    return m_moved ? size() : stored;
}

bool SplitterPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_splitter && !m_moved &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        apply();
    return false;
}

void SplitterPane::apply() {
    const int count = m_splitter.count();
    const int extent = m_splitter.orientation() == Qt::Horizontal ? m_splitter.contentsRect().width()
                                                                  : m_splitter.contentsRect().height();
    const int others = extent - m_wanted - (count - 1) * m_splitter.handleWidth();
    if (count < 2 || others <= 0)
        return; // not laid out yet: the first real size comes with a resize
    QList<int> sizes = m_splitter.sizes();
    // The room beyond the pane goes to the other panes as they share it now.
    int otherTotal = 0;
    for (int i = 0; i < count; ++i)
        if (i != m_index)
            otherTotal += sizes[i];
    for (int i = 0; i < count; ++i) {
        if (i == m_index)
            sizes[i] = m_wanted;
        else
            sizes[i] = otherTotal > 0 ? static_cast<int>(qint64(sizes[i]) * others / otherTotal)
                                      : others / (count - 1);
    }
    m_splitter.setSizes(sizes);
}

} // namespace vx
