#pragma once
// The built-in synthesizer: FluidSynth with a General MIDI soundfont, so that
// the default device sounds without any MIDI hardware. It understands the GS
// Reset, GS bank selection and the GS part parameters (GsPartLayer).

#include "synth/GsPartLayer.h"
#include "midi/MidiPlatform.h"

#include <fluidsynth.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class AudioSubsystem;

struct SynthOptions {
    // The user's own SF2 or SF3 file. When it does not load, a message says
    // why on stderr and the default soundfont plays instead.
    std::string soundFont;
    // Starting gives up, and fails, soon after this turns true.
    const std::atomic<bool> *cancelled = nullptr;
};

class BuiltinSynth final : public MidiPort {
  public:
    static constexpr double kSampleRate = 44100.0;

    // Plays on the first audio output that starts (PulseAudio or PipeWire's
    // pulse service, ALSA, JACK, SDL2). Null when no soundfont loads or no
    // audio output starts. Loading a large soundfont takes a while: call it
    // off the user-interface thread.
    static std::unique_ptr<BuiltinSynth> StartPlaying(const SynthOptions &options = {});
    // Without any audio output: sound is only what Render() pulls out.
    static std::unique_ptr<BuiltinSynth> StartOffline(double sampleRate = kSampleRate,
                                                      const SynthOptions &options = {});
    ~BuiltinSynth() override;

    void SendShort(std::uint32_t message) override;
    void SendLong(std::span<const std::uint8_t> sysex) override;
    void Reset() override;

    // A complete F0..F7 message; true when the synthesizer acted on it.
    bool HandleSysEx(std::span<const std::uint8_t> sysex);
    // The next frames as interleaved stereo samples; empty when the synth
    // plays on an audio output, which pulls the frames itself.
    std::vector<float> Render(int frames);
    // The audio.driver it plays on; empty when offline.
    const std::string &AudioDriver() const { return audioDriver_; }
    // The soundfont that plays; a supplement may lie over it.
    const std::string &SoundFont() const { return soundFont_; }
    // Which banks and programs the loaded soundfonts hold, as GS plays them.
    const GsBanks &Banks() const { return partLayer_->Banks(); }
    const std::vector<std::string> &SoundFontLayers() const { return soundFontLayers_; }

  private:
    struct SettingsDeleter {
        void operator()(fluid_settings_t *settings) const { delete_fluid_settings(settings); }
    };
    struct SynthDeleter {
        void operator()(fluid_synth_t *synth) const { delete_fluid_synth(synth); }
    };
    struct DriverDeleter {
        void operator()(fluid_audio_driver_t *driver) const { delete_fluid_audio_driver(driver); }
    };

    BuiltinSynth() = default;
    bool Configure(double sampleRate);
    bool LoadSoundFonts(const SynthOptions &options);
    bool LoadChosenSoundFonts(const SynthOptions &options);
    bool LoadUserSoundFont(const std::string &path, const std::atomic<bool> &cancelled);
    bool LoadDefaultSoundFonts(const std::atomic<bool> &cancelled);
    bool Load(const std::string &path, const std::atomic<bool> &cancelled);
    bool StartAudio();
    void SendChannelMessage(int kind, int channel, int data1, int data2);

    // Declared so that they are destroyed driver first, then the synth, then
    // the settings that both were made from.
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings_;
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth_;
    std::unique_ptr<GsPartLayer> partLayer_;
    std::unique_ptr<AudioSubsystem> audioSubsystem_;
    std::unique_ptr<fluid_audio_driver_t, DriverDeleter> driver_;
    std::string audioDriver_;
    std::string soundFont_;
    std::vector<std::string> soundFontLayers_;
};
