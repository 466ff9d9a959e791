#pragma once
// The small window that shows an item's hint below it, in the desktop's tool-tip colours.

#include <QString>
#include <QWidget>

namespace vx {

class SideBarHintWindow : public QWidget {
    Q_OBJECT

public:
    explicit SideBarHintWindow(QWidget* owner);

    // The size of the window's inside for text wrapped into maxWidth.
    QSize CalcHintRect(int maxWidth, const QString& text) const;
    // Shows text in rect (screen coordinates, border included).
    void ActivateHint(const QRect& rect, const QString& text);
    const QString& text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

} // namespace vx
