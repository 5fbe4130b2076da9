#pragma once

#include "core/Conversion.h"

#include <QLineEdit>

// The integer in an edit, by the one conversion of edit texts; raises
// EConvertError with the text when there is none.
inline int EditValue(const QLineEdit *edit) {
    return StrToInt(edit->text().toStdString());
}

// An edit that holds no digit yet ("", "-", "$", "0x") is still being typed
// into: its change handler waits for the number instead of raising an error.
inline bool EditBeingTyped(const QLineEdit *edit) {
    return IsNumberBeingTyped(edit->text().toStdString());
}
