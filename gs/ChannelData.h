#pragma once
// One channel's settings. The in-memory layout is the record of the settings
// file: 72 bytes, a 12-byte NUL-terminated Shift-JIS track name and fifteen
// signed 32-bit integers, little-endian on disk.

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
};

static_assert(sizeof(TChannelData) == 72);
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
constexpr std::size_t kRecordSize = sizeof(TChannelData);
constexpr std::size_t kTrackNameSize = sizeof(TChannelData::TrackName);

using ChannelBank = std::array<TChannelData, kChannelCount>;
using ValueField = std::int32_t TChannelData::*;

// The fifteen integer fields in record order, VibRate to Chorus.
inline constexpr std::array<ValueField, 15> kValueFields{
    &TChannelData::VibRate,    &TChannelData::VibDepth,  &TChannelData::VibDelay,
    &TChannelData::Cutoff,     &TChannelData::Resonance, &TChannelData::Attack,
    &TChannelData::Decay,      &TChannelData::Release,   &TChannelData::Map,
    &TChannelData::Variation,  &TChannelData::Program,   &TChannelData::Volume,
    &TChannelData::Expression, &TChannelData::Reverb,    &TChannelData::Chorus};

// Each field at its default of the part table: what a channel INI file
// without a key gives, and what the window shows before anything is loaded.
TChannelData DefaultChannelValues();

// Copies the fifteen integer fields, never the name.
void CopyValues(const TChannelData &from, TChannelData &to);

// The name's bytes up to the first NUL, never more than the field holds.
std::string TrackNameOf(const TChannelData &record);

// Writes at most 11 bytes of the Shift-JIS name and its NUL, cutting before a
// two-byte character that would not fit whole. Bytes after the NUL are left.
void SetTrackName(TChannelData &record, std::string_view sjisName);

// The longest prefix of a Shift-JIS text that fits in maxBytes without
// splitting a two-byte character.
std::string_view CutShiftJis(std::string_view sjis, std::size_t maxBytes);

// The record as the 72 bytes of the file, and back.
std::array<std::uint8_t, kRecordSize> RecordToBytes(const TChannelData &record);
TChannelData RecordFromBytes(std::span<const std::uint8_t, kRecordSize> bytes);
