#pragma once
// A tool bar whose buttons show their captions beside their icons while the bar has room for all of
// them, and give up their captions one by one from the left (the file commands, whose icons are the
// desktop's own) down to icons alone, before the bar hides whole buttons behind its "»" button. A
// caption given up stays the button's tool tip.

#include <QObject>

class QToolBar;

namespace vx {

class ToolBarFit : public QObject {
    Q_OBJECT

public:
    // Watches the bar, which must outlive this object (make it the parent).
    explicit ToolBarFit(QToolBar& bar);

    // The width the bar asks for with every caption shown.
    static int captionedWidth(QToolBar& bar);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit();

    QToolBar& m_bar;
    bool m_fitting = false;
    bool m_pending = false;
};

} // namespace vx
