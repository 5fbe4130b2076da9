#pragma once
// A combo box of a fixed width whose closed box ends a text too long for it
// with an ellipsis, where a plain one would cut it off mid-letter; its list
// still shows the whole entries.

#include <QComboBox>

class ElidingComboBox : public QComboBox {
  public:
    using QComboBox::QComboBox;

  protected:
    void initStyleOption(QStyleOptionComboBox *option) const override;
};
