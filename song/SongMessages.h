#pragma once
// The texts the song commands show, in the program's style; the window puts
// them in a message box, sonvara-convert prints them.

#include <string_view>

namespace song {
inline constexpr std::string_view kNotSmfMessage = "Standard MIDI File ではありません";
inline constexpr std::string_view kFormat2Message = "ﾌｫｰﾏｯﾄ 2 のｿﾝｸﾞは開けません";
// %d: the track counted from 1; %s: what went wrong there.
inline constexpr std::string_view kTrackBrokenMessage = "ﾄﾗｯｸ %d が壊れています (%s)";
inline constexpr std::string_view kChunkPastEndMessage = "ﾁｬﾝｸの長さがﾌｧｲﾙの終わりを越えています";
inline constexpr std::string_view kTrackCountMessage = "ﾍｯﾀﾞのﾄﾗｯｸ数とﾄﾗｯｸが合いません";
// %d: how many bars went before the song.
inline constexpr std::string_view kLeadInMessage = "ｾｯﾄｱｯﾌﾟのために先頭に%d小節を入れました";
} // namespace song
