/*
 * Shortens the closed box's text with a trailing ellipsis so that it fits the edit field.
 */
#include "ui/widgets/ElidingComboBox.h"

#include <QStyle>
#include <QStyleOptionComboBox>

void ElidingComboBox::initStyleOption(QStyleOptionComboBox *option) const {
    QComboBox::initStyleOption(option);
    // The style's edit-field rect gives the width left for text beside the arrow.
    const QRect text = style()->subControlRect(QStyle::CC_ComboBox, option,
                                               QStyle::SC_ComboBoxEditField, this);
    option->currentText = fontMetrics().elidedText(option->currentText, Qt::ElideRight,
                                                   text.width());
}
