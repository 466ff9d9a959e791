#pragma once
// A drop-down list that tells when its list opens and closes: the report window pauses its countdown
// while a list is open.

#include <QComboBox>

namespace vx::reporter {

class DropDownComboBox : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;
    void showPopup() override {
        emit droppedDown();
        QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        emit closedUp();
    }

signals:
    void droppedDown();
    void closedUp();
};

} // namespace vx::reporter
