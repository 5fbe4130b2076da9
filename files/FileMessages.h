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

// Before a settings file (.nn) is written with part settings off their
// defaults: the title, one line per channel (%d the channel, %s the captions
// of what is lost) and the question, answered OK (write) or Cancel.
inline constexpr std::string_view kSettingsLossTitle = "設定ﾌｧｲﾙ(*.nn)には次の設定を保存できません";
inline constexpr std::string_view kSettingsLossLine = "ﾁｬﾈﾙ%d: %s";
inline constexpr std::string_view kSettingsLossQuestion =
    "このまま保存しますか? (全て保存するには *.nnx を選んでください)";
