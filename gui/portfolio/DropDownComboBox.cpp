/*
 * Emits aboutToShowPopup first, so connected slots fill the list before it opens.
 */
#include "DropDownComboBox.h"

void DropDownComboBox::showPopup()
{
    emit aboutToShowPopup();
    QComboBox::showPopup();
}
