/*
 * Maps a GS part's bank and program to a preset of the loaded soundfonts. Each public lookup
 * checks its input range, then calls Find once or more, from the exact tone down to a fallback;
 * Find asks each loaded soundfont in FluidSynth's own order. The CM-64 table lookups are reached
 * only through MelodicTone, after the exact bank is missing.
 */
#include "synth/GsBanks.h"

#include <array>
#include <cstdint>
#include <initializer_list>

namespace {
// Clears the low three bits to round a variation down to a multiple of 8: variation 13 becomes 8.
constexpr int kSubCapitalMask = ~7;
constexpr int kStandardSet = 0;
constexpr int kPrograms = 128;

// The General MIDI program nearest to each CM-64 LA tone (MT-32 numbering).
constexpr std::array<std::uint8_t, kPrograms> kLaToGm{
    0,   1,   0,   4,   5,   4,   5,   3,
    16,  17,  18,  16,  19,  19,  20,  21, // pianos, organs
    6,   6,   6,   7,   7,   7,   8,   8,
    62,  63,  62,  63,  38,  39,  38,  39, // harpsi to syn bass
    88,  89,  52,  98,  97,  99,  89,  85,
    102, 96,  68,  75,  81,  112, 98,  80, // synth sounds
    48,  48,  49,  45,  40,  40,  42,  42,
    43,  46,  46,  24,  25,  26,  27,  104, // strings, guitars
    32,  32,  33,  34,  36,  37,  35,  35,
    73,  73,  72,  72,  74,  75,  64,  65, // basses, flutes
    66,  67,  71,  71,  68,  69,  70,  22,
    56,  56,  57,  57,  60,  60,  58,  61, // reeds, brass
    61,  11,  11,  11,  112, 9,   14,  13,
    12,  107, 20,  77,  78,  78,  76,  77, // mallets, ethnic
    47,  117, 118, 118, 118, 116, 116, 119,
    115, 112, 55,  124, 123, 98,  112, 114, // percussion, sfx
};
// The same for the CM-64 PCM tones; numbers past 63 hold no PCM tone and
// keep their own number.
constexpr std::array<std::uint8_t, 64> kPcmToGm{
    1,  1,  1,  3,  0,  1,  1,  4,  4,  5,  25, 25, 25, 28, 28, 36, //
    36, 36, 36, 37, 37, 37, 37, 33, 33, 34, 34, 35, 32, 52, 52, 52, //
    52, 49, 48, 50, 50, 16, 16, 16, 17, 16, 16, 17, 17, 17, 56, 56, //
    57, 57, 57, 57, 57, 57, 65, 66, 67, 65, 61, 61, 61, 61, 61, 55, //
};

// Expects a program already checked to lie in 0..127, as MelodicTone does first.
int Cm64ToGm(int variation, int program) {
    if (variation == GsBanks::kCm64La)
        return kLaToGm[program];
    return program < static_cast<int>(kPcmToGm.size()) ? kPcmToGm[program] : program;
}

bool IsProgram(int value) {
    return value >= 0 && value < kPrograms;
}
} // namespace

std::optional<SoundFontPreset> GsBanks::Find(int bank, int program) const {
    // Soundfont 0 is the one loaded last, which FluidSynth also asks first.
    const int count = fluid_synth_sfcount(synth_);
    // The first soundfont that holds the preset wins, so a later-loaded layer hides the same bank
    // and program underneath.
    for (int i = 0; i < count; ++i) {
        fluid_sfont_t *sfont = fluid_synth_get_sfont(synth_, static_cast<unsigned>(i));
        if (!sfont)
            continue;
        const int id = fluid_sfont_get_id(sfont);
        const int offset = fluid_synth_get_bank_offset(synth_, id);
        // The soundfont holds the bank without its offset: with offset 2, bank 10 is asked as its
        // own bank 8. The result keeps the offset bank, as fluid_synth_program_select takes it.
        if (fluid_sfont_get_preset(sfont, bank - offset, program))
            return SoundFontPreset{id, bank, program};
    }
    return std::nullopt;
}

bool GsBanks::Holds(int bank, int program) const {
    // A negative bank is turned away here, before any soundfont is asked.
    return IsProgram(program) && bank >= 0 && Find(bank, program).has_value();
}

std::optional<SoundFontPreset> GsBanks::MelodicTone(int variation, int program) const {
    if (!IsProgram(program) || variation < 0 || variation >= kPrograms)
        return std::nullopt;
    if (auto exact = Find(variation, program))
        return exact;
    // The CM-64 banks skip the sub-capital step: their fallback is the mapped program in bank 0.
    if (variation == kCm64Pcm || variation == kCm64La)
        return Find(0, Cm64ToGm(variation, program));
    if (auto subCapital = Find(variation & kSubCapitalMask, program))
        return subCapital;
    return Find(0, program);
}

std::optional<SoundFontPreset> GsBanks::DrumSet(int program) const {
    if (!IsProgram(program))
        return std::nullopt;
    if (auto exact = Find(kDrumBank, program))
        return exact;
    // Any missing drum set falls back to the Standard set, program 0 of the drum bank.
    return Find(kDrumBank, kStandardSet);
}
