#pragma once
// The fixed texts that the file commands show. The window puts them in a
// message box; sonvara-convert prints them.

#include <string_view>

inline constexpr std::string_view kCannotSaveMessage = "セーブできません";
inline constexpr std::string_view kCannotLoadMessage = "ロードできません";
inline constexpr std::string_view kNotSettingsFileMessage = "このファイルは開けません";
