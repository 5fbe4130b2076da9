#pragma once
// The fixed texts that the file commands show. The window puts them in a
// message box; sonvara-convert prints them.

#include <string_view>

inline constexpr std::string_view kCannotSaveMessage = "セーブできません";
inline constexpr std::string_view kCannotLoadMessage = "ロードできません";
inline constexpr std::string_view kNotSettingsFileMessage = "このファイルは開けません";

// After an MML export, for the channels whose track names MML2MID cannot
// compile as written; %s is the list of channel numbers, as "2, 5".
inline constexpr std::string_view kMmlUnreadableNamesMessage =
    "ﾁｬﾈﾙ %s のﾄﾗｯｸ名はMML2MIDで使えません";
inline constexpr std::string_view kMmlSharedNamesMessage = "ﾁｬﾈﾙ %s のﾄﾗｯｸ名が同じです";
