#pragma once

#include "Conversion.h"

#include <QLineEdit>

// The integer in an edit, by the one conversion of edit texts; raises
// EConvertError with the text when there is none.
inline int EditValue(const QLineEdit *edit) { return StrToInt(edit->text().toStdString()); }
