#pragma once
// The bank rules of a GS module that the editor follows.

// Channel "10" (index 9) is the drum part: its programs are drum sets.
inline constexpr int kDrumChannel = 9;

// A part's "use for rhythm part": its programs are instruments, or drum sets
// played through drum map 1 or 2. A reset gives the drum channel drum map 1
// and every other part its instruments.
inline constexpr int kRhythmNormal = 0;
inline constexpr int kRhythmDrumMap1 = 1;
inline constexpr int kRhythmDrumMap2 = 2;
constexpr int ResetRhythmPart(int channel) {
    return channel == kDrumChannel ? kRhythmDrumMap1 : kRhythmNormal;
}
constexpr bool PlaysDrums(int rhythmPart) {
    return rhythmPart != kRhythmNormal;
}

// Variation 0 of a map holds its capital tones; the others are variations of them.
inline constexpr int kCapitalVariation = 0;

// Map 1 with variation 126 or 127 holds the two CM-64 sound sets, PCM and LA.
// The map menu names them by their variation alone.
inline constexpr int kCm64Map = 1;
inline constexpr int kCm64PcmVariation = 126;
inline constexpr int kCm64LaVariation = 127;

constexpr bool IsCm64Variation(int variation) {
    return variation == kCm64PcmVariation || variation == kCm64LaVariation;
}
constexpr bool IsCm64Bank(int map, int variation) {
    return map == kCm64Map && IsCm64Variation(variation);
}
