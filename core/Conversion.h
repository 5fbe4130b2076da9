#pragma once
// The one integer conversion used for every number typed into the window.

#include <optional>
#include <string_view>

// Leading spaces are skipped, then an optional sign and decimal digits, or a
// hexadecimal number after "$" or "0x". Nothing may follow the number and the
// empty text fails. The result must fit a signed 32-bit integer.
std::optional<int> TryStrToInt(std::string_view text);

// True for the start of a number that has no digit yet: nothing but leading
// spaces, a sign and "$" or "0x". Such a text does not convert, but more keys
// may make it a number, so an edit holding it is still being typed into.
bool IsNumberBeingTyped(std::string_view text);

// As TryStrToInt, raising EConvertError with the text on failure.
int StrToInt(std::string_view text);
