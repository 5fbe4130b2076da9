#pragma once
// Save As: the kinds of file that the sixteen channels are written as.

#include "gs/ChannelData.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The values are the entries of the save dialog's type list, counted from 1.
enum class SaveAsKind { Mml = 1, Smf = 2, Settings = 3, FullSetUp = 4 };

// The kind for the save dialog's chosen entry; none for any other index,
// where Save As writes nothing.
std::optional<SaveAsKind> SaveAsKindFromFilterIndex(int filterIndex);

// The extension of each kind's files, without the dot: "mml", "mid", "nn",
// "nnx".
inline constexpr std::array<SaveAsKind, 4> kSaveAsKinds{SaveAsKind::Mml, SaveAsKind::Smf,
                                                        SaveAsKind::Settings,
                                                        SaveAsKind::FullSetUp};
const char *SaveAsExtension(SaveAsKind kind);

// The kind whose extension this is, in any case ("NN" is a settings file);
// none for any other text.
std::optional<SaveAsKind> SaveAsKindOfExtension(std::string_view extension);
// The kind that a file's name says by the extension after its last dot.
std::optional<SaveAsKind> SaveAsKindOfName(std::string_view path);

// The whole file as it is written, so that tests and the converter see the
// same bytes that a save puts on the disk.
std::string SaveAsBytes(SaveAsKind kind, const ChannelBank &channels);

// Writes the file at `path` through WriteFileSafely. On false, show
// kCannotSaveMessage; the old file at `path`, if any, is unchanged. A kind
// outside the known ones is refused without touching the disk.
bool SaveBankAs(SaveAsKind kind, const std::string &path, const ChannelBank &channels);

// What the user is told after a successful save: for MML, the channels whose
// track names the MML2MID compiler cannot use as written (the file is written
// as it always is). Empty when there is nothing to say.
std::string SaveAsWarning(SaveAsKind kind, const ChannelBank &channels);

// A settings file or a full set-up: the kinds that hold the set, which Open
// reads back and after which the set counts as saved.
bool HoldsTheSet(SaveAsKind kind);

// The part settings that a settings file cannot keep: a title, then by
// channel ("ﾁｬﾈﾙ 2: ﾊﾟﾝ, ｷｰｼﾌﾄ"), one channel a line. Empty when every part
// setting is at its default, or for any other kind. The converter warns with
// it after writing.
std::string SettingsLossList(SaveAsKind kind, const ChannelBank &channels);
// Before a settings file is written: that list and the question whether to
// write it all the same. Empty when the list is.
std::string SettingsLossQuestion(SaveAsKind kind, const ChannelBank &channels);
