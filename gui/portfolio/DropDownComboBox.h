#pragma once

#include <QComboBox>

// A combo box that says when its list is about to drop down, so its owner can fill the list first.
class DropDownComboBox : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    void showPopup() override;

signals:
    void aboutToShowPopup();
};
