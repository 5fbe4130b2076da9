#pragma once
// One channel's settings. The first 72 bytes are the record of the settings
// file: a 12-byte NUL-terminated Shift-JIS track name and fifteen signed
// 32-bit integers, little-endian on disk. The part settings after them are
// ours alone: the settings file has no room for them, so only the window,
// the history, the INI files, the exports and our own set-up file keep them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct TChannelData {
    char TrackName[12]{};
    std::int32_t VibRate{};
    std::int32_t VibDepth{};
    std::int32_t VibDelay{};
    std::int32_t Cutoff{};
    std::int32_t Resonance{};
    std::int32_t Attack{};
    std::int32_t Decay{};
    std::int32_t Release{};
    std::int32_t Map{};
    std::int32_t Variation{};
    std::int32_t Program{};
    std::int32_t Volume{};
    std::int32_t Expression{};
    std::int32_t Reverb{};
    std::int32_t Chorus{};

    // Beyond the settings file's record. Each starts at what a GS module
    // holds after a GS Reset, so that a record read from a settings file,
    // which cannot say otherwise, leaves the part as the module has it.
    std::int32_t Pan{64}; // 0 is random, as GS reads it
    std::int32_t BendRange{2};
    std::int32_t CoarseTune{};
    std::int32_t FineTune{};
    std::int32_t KeyShift{};
    std::int32_t VelocityDepth{64};
    std::int32_t VelocityOffset{64};
    // Whether the part plays drums: normal here, but the drum channel starts
    // at drum map 1 (see DefaultOn in gs/PartParameters.h).
    std::int32_t RhythmPart{};
};

constexpr std::size_t kRecordSize = 72;
static_assert(offsetof(TChannelData, Pan) == kRecordSize);
static_assert(offsetof(TChannelData, TrackName) == 0);
static_assert(offsetof(TChannelData, VibRate) == 12);
static_assert(offsetof(TChannelData, VibDepth) == 16);
static_assert(offsetof(TChannelData, VibDelay) == 20);
static_assert(offsetof(TChannelData, Cutoff) == 24);
static_assert(offsetof(TChannelData, Resonance) == 28);
static_assert(offsetof(TChannelData, Attack) == 32);
static_assert(offsetof(TChannelData, Decay) == 36);
static_assert(offsetof(TChannelData, Release) == 40);
static_assert(offsetof(TChannelData, Map) == 44);
static_assert(offsetof(TChannelData, Variation) == 48);
static_assert(offsetof(TChannelData, Program) == 52);
static_assert(offsetof(TChannelData, Volume) == 56);
static_assert(offsetof(TChannelData, Expression) == 60);
static_assert(offsetof(TChannelData, Reverb) == 64);
static_assert(offsetof(TChannelData, Chorus) == 68);

constexpr int kChannelCount = 16;
constexpr std::size_t kTrackNameSize = sizeof(TChannelData::TrackName);

using ChannelBank = std::array<TChannelData, kChannelCount>;
using ValueField = std::int32_t TChannelData::*;

// The fifteen integer fields of the settings file's record, VibRate to Chorus.
inline constexpr std::array<ValueField, 15> kValueFields{
    &TChannelData::VibRate,    &TChannelData::VibDepth,  &TChannelData::VibDelay,
    &TChannelData::Cutoff,     &TChannelData::Resonance, &TChannelData::Attack,
    &TChannelData::Decay,      &TChannelData::Release,   &TChannelData::Map,
    &TChannelData::Variation,  &TChannelData::Program,   &TChannelData::Volume,
    &TChannelData::Expression, &TChannelData::Reverb,    &TChannelData::Chorus};

// The part settings that the settings file cannot keep, in record order.
inline constexpr std::array<ValueField, 8> kPartSettingFields{&TChannelData::Pan,
                                                              &TChannelData::BendRange,
                                                              &TChannelData::CoarseTune,
                                                              &TChannelData::FineTune,
                                                              &TChannelData::KeyShift,
                                                              &TChannelData::VelocityDepth,
                                                              &TChannelData::VelocityOffset,
                                                              &TChannelData::RhythmPart};

// Every integer field, the file's fifteen first.
inline constexpr auto kAllValueFields = [] {
    std::array<ValueField, kValueFields.size() + kPartSettingFields.size()> all{};
    std::size_t at = 0;
    for (ValueField field : kValueFields)
        all[at++] = field;
    for (ValueField field : kPartSettingFields)
        all[at++] = field;
    return all;
}();

// Each field at its default on `channel` (index 0..15): what a channel INI
// file without a key gives there, and where a GS Reset leaves that part.
TChannelData DefaultChannelValues(int channel);
// The sixteen channels at their defaults.
ChannelBank DefaultChannelBank();

// Copies every integer field, never the name.
void CopyValues(const TChannelData &from, TChannelData &to);

// The name's bytes up to the first NUL, never more than the field holds.
std::string TrackNameOf(const TChannelData &record);

// Writes at most 11 bytes of the Shift-JIS name and its NUL, cutting before a
// two-byte character that would not fit whole. Bytes after the NUL are left.
void SetTrackName(TChannelData &record, std::string_view sjisName);

// The longest prefix of a Shift-JIS text that fits in maxBytes without
// splitting a two-byte character.
std::string_view CutShiftJis(std::string_view sjis, std::size_t maxBytes);

// The record as the 72 bytes of the file, and back; the part settings beyond
// them are not in those bytes and read back at their defaults on `channel`.
std::array<std::uint8_t, kRecordSize> RecordToBytes(const TChannelData &record);
TChannelData RecordFromBytes(std::span<const std::uint8_t, kRecordSize> bytes, int channel);
