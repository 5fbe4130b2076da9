#pragma once
// The texts the song commands show, in the program's style; the window puts
// them in a message box, sonvara-convert prints them.

#include <string_view>

namespace song {
inline constexpr std::string_view kNotSmfMessage = "Standard MIDI File ではありません";
inline constexpr std::string_view kFormat2Message = "ﾌｫｰﾏｯﾄ 2 のｿﾝｸﾞは開けません";
// %d: the header's format word.
inline constexpr std::string_view kUnknownFormatMessage = "ﾌｫｰﾏｯﾄ %d というｿﾝｸﾞはありません";
inline constexpr std::string_view kZeroDivisionMessage = "ﾍｯﾀﾞの時間の分解能が 0 です";
inline constexpr std::string_view kNoTrackMessage = "ﾄﾗｯｸがありません";
inline constexpr std::string_view kReadStoppedMessage = "ｿﾝｸﾞの読み込みを止めました";
// %d: the track counted from 1; %s: what went wrong there.
inline constexpr std::string_view kTrackBrokenMessage = "ﾄﾗｯｸ %d が壊れています (%s)";
inline constexpr std::string_view kChunkPastEndMessage = "ﾁｬﾝｸの長さがﾌｧｲﾙの終わりを越えています";

// What the reader repaired: the title of the list, then a line per repair,
// a track's starting with kRepairTrackLine (%d the track, %s what was done).
inline constexpr std::string_view kRepairsTitle = "ｿﾝｸﾞの読み込みで直したところ";
inline constexpr std::string_view kRepairTrackLine = "ﾄﾗｯｸ %d: %s";
// %s: a repair that was made more than once; %d: how often.
inline constexpr std::string_view kRepairCountLine = "%s (%d回)";
inline constexpr std::string_view kRunningAfterMetaRepair = "ﾒﾀｲﾍﾞﾝﾄの後のﾗﾝﾆﾝｸﾞｽﾃｰﾀｽを続けました";
inline constexpr std::string_view kRunningAfterSysexRepair =
    "ｼｽﾃﾑｴｸｽｸﾙｰｼﾌﾞの後のﾗﾝﾆﾝｸﾞｽﾃｰﾀｽを続けました";
inline constexpr std::string_view kSystemBytesRepair = "ｼｽﾃﾑｺﾓﾝ/ﾘｱﾙﾀｲﾑﾒｯｾｰｼﾞを読み飛ばしました";
inline constexpr std::string_view kChunkCutRepair =
    "ﾌｧｲﾙがﾁｬﾝｸの途中で終わっているので、揃っているｲﾍﾞﾝﾄまで読みました";
// %s: why the track broke.
inline constexpr std::string_view kTrackBreakRepair = "壊れたところ (%s) より前だけを読みました";
// %d: how many tracks the header counts, then how many there were.
inline constexpr std::string_view kMissingTracksRepair =
    "ﾍｯﾀﾞのﾄﾗｯｸ数は %d ですが、%d ﾄﾗｯｸしかないので、それだけを読みました";
// %d: the tracks of the format 0 file.
inline constexpr std::string_view kFormat0TracksRepair =
    "ﾄﾗｯｸが %d あるﾌｫｰﾏｯﾄ 0 のｿﾝｸﾞをﾌｫｰﾏｯﾄ 1 として読みました";
// %d: how many bars went before the song.
inline constexpr std::string_view kLeadInMessage = "ｾｯﾄｱｯﾌﾟのために先頭に%d小節を入れました";
} // namespace song
