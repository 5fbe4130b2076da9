#include "synth/ShapedPresets.h"

#include <array>
#include <map>
#include <utility>

namespace {
// More than any preset starts for one key: a zone per layer and side.
constexpr int kMostVoicesOfANote = 64;
// Voice groups of our own, far from the numbers FluidSynth counts its notes
// by, so that a voice of ours is never taken for one of the note FluidSynth
// is starting.
constexpr unsigned int kFirstVoiceGroup = 0x40000000u;
constexpr unsigned int kLastVoiceGroup = 0x7FFFFFFFu; // FluidSynth reads a negative group as "all voices"

struct Cover {
    fluid_sfont_t *original = nullptr;
    VoiceShaper *shaper = nullptr;
    // Made on first request, freed with the cover.
    std::map<std::pair<int, int>, fluid_preset_t *> presets;
    unsigned int nextVoiceGroup = kFirstVoiceGroup;
};

Cover &CoverOf(fluid_sfont_t *sfont) {
    return *static_cast<Cover *>(fluid_sfont_get_data(sfont));
}

fluid_preset_t *OriginalOf(fluid_preset_t *preset) {
    return static_cast<fluid_preset_t *>(fluid_preset_get_data(preset));
}

const char *PresetName(fluid_preset_t *preset) {
    return fluid_preset_get_name(OriginalOf(preset));
}

int PresetBank(fluid_preset_t *preset) {
    return fluid_preset_get_banknum(OriginalOf(preset));
}

int PresetNumber(fluid_preset_t *preset) {
    return fluid_preset_get_num(OriginalOf(preset));
}

// The cover frees its presets itself, with the cover.
void KeepPreset(fluid_preset_t *) {}

// FluidSynth allows a preset's note-on to start another preset's voices;
// a group number of the note's own then finds exactly the voices it started.
int ShapedNoteOn(fluid_preset_t *preset, fluid_synth_t *synth, int channel, int key,
                 int velocity) {
    Cover &cover = CoverOf(fluid_preset_get_sfont(preset));
    const unsigned int group = cover.nextVoiceGroup;
    cover.nextVoiceGroup = group == kLastVoiceGroup ? kFirstVoiceGroup : group + 1;
    const int result = fluid_synth_start(synth, group, OriginalOf(preset), 0, channel, key, velocity);
    std::array<fluid_voice_t *, kMostVoicesOfANote + 1> voices{};
    fluid_synth_get_voicelist(synth, voices.data(), kMostVoicesOfANote, static_cast<int>(group));
    std::size_t count = 0;
    while (count < kMostVoicesOfANote && voices[count])
        ++count;
    cover.shaper->ShapeVoices(channel, std::span<fluid_voice_t *const>(voices.data(), count));
    return result;
}

fluid_preset_t *CoverPreset(fluid_sfont_t *sfont, fluid_preset_t *original) {
    if (!original)
        return nullptr;
    Cover &cover = CoverOf(sfont);
    const auto key = std::make_pair(fluid_preset_get_banknum(original), fluid_preset_get_num(original));
    if (const auto known = cover.presets.find(key); known != cover.presets.end())
        return known->second;
    fluid_preset_t *preset = new_fluid_preset(sfont, PresetName, PresetBank, PresetNumber,
                                              ShapedNoteOn, KeepPreset);
    if (!preset)
        return nullptr;
    fluid_preset_set_data(preset, original);
    cover.presets.emplace(key, preset);
    return preset;
}

const char *CoverName(fluid_sfont_t *sfont) {
    return fluid_sfont_get_name(CoverOf(sfont).original);
}

fluid_preset_t *CoverGetPreset(fluid_sfont_t *sfont, int bank, int program) {
    return CoverPreset(sfont, fluid_sfont_get_preset(CoverOf(sfont).original, bank, program));
}

void CoverIterationStart(fluid_sfont_t *sfont) {
    fluid_sfont_iteration_start(CoverOf(sfont).original);
}

fluid_preset_t *CoverIterationNext(fluid_sfont_t *sfont) {
    return CoverPreset(sfont, fluid_sfont_iteration_next(CoverOf(sfont).original));
}

int FreeCover(fluid_sfont_t *sfont) {
    auto *cover = &CoverOf(sfont);
    for (auto &[key, preset] : cover->presets)
        delete_fluid_preset(preset);
    delete cover;
    delete_fluid_sfont(sfont);
    return 0;
}
} // namespace

bool CoverWithShapedPresets(fluid_synth_t *synth, int soundFontId, VoiceShaper &shaper) {
    fluid_sfont_t *original = fluid_synth_get_sfont_by_id(synth, soundFontId);
    if (!original)
        return false;
    fluid_sfont_t *sfont = new_fluid_sfont(CoverName, CoverGetPreset, CoverIterationStart,
                                           CoverIterationNext, FreeCover);
    if (!sfont)
        return false;
    fluid_sfont_set_data(sfont, new Cover{original, &shaper, {}, kFirstVoiceGroup});
    if (fluid_synth_add_sfont(synth, sfont) == FLUID_FAILED) {
        FreeCover(sfont);
        return false;
    }
    return true;
}
