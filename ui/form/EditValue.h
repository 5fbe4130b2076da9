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

// What storing does with an edit that holds no number.
enum class Unconverted { Raise, KeepStored };

// Stores the edit's integer into a field. KeepStored leaves the field as it
// was where the text does not convert, for a look at what the window shows
// that must not fail.
inline void StoreEditValue(const QLineEdit *edit, int &field, Unconverted unconverted) {
    if (unconverted == Unconverted::Raise) {
        field = EditValue(edit);
        return;
    }
    if (const auto value = TryStrToInt(edit->text().toStdString()))
        field = *value;
}
