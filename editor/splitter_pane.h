#pragma once
// One pane of a splitter at the size the settings keep for it. The size is applied once the splitter has
// its real size, and again whenever the splitter is resized until the user moves the handle: QSplitter
// scales sizes set earlier to the size it has at that moment (a form's design size), and the pane comes
// out a fraction of what was stored. The pane is never made smaller than its minimum, and only a size the
// user set by moving the handle is one to store.

#include <QObject>

class QSplitter;

namespace vx {

class SplitterPane : public QObject {
    Q_OBJECT

public:
    // The pane at `index` of the splitter (which owns this object) is kept at `stored`, or `minimum` when
    // that is more; the minimum (at least what the pane's controls need) is the pane's own from now on.
    SplitterPane(QSplitter& splitter, int index, int stored, int minimum);

    // The pane's size now.
    int size() const;
    // The size to store: the pane's size once the user has moved the handle, else `stored` as it was.
    int sizeToStore(int stored) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();

    QSplitter& m_splitter;
    int m_index;
    int m_wanted;
    bool m_moved = false;
};

} // namespace vx
