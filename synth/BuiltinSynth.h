#pragma once
// The built-in synthesizer: FluidSynth with a General MIDI soundfont, so that
// the default device sounds without any MIDI hardware. It understands the GS
// Reset, GS bank selection and the GS part parameters (GsPartLayer).

#include "synth/AudioHeartbeat.h"
#include "synth/GsPartLayer.h"
#include "synth/OutputLimiter.h"
#include "synth/QuietOutput.h"
#include "synth/SoundFontFiles.h"
#include "midi/MidiPlatform.h"
#include "midi/ports/FramePlayer.h"

#include <fluidsynth.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class AudioSubsystem;

struct SynthOptions {
    // The user's own SF2 or SF3 file. When it does not load, a message says
    // why on stderr and the default soundfont plays instead.
    std::string soundFont;
    // Starting gives up, and fails, soon after this turns true.
    const std::atomic<bool> *cancelled = nullptr;
    // The audio outputs to try, in this order, by FluidSynth's names; empty
    // for the usual order: pulseaudio, alsa, jack, sdl2.
    std::vector<std::string> audioDrivers{};
    // The reverb and chorus units. Their delay lines are modulated, so two
    // renderings of the same note differ unless they are off: off to measure
    // a part's own sound.
    bool effects = true;
    // The General MIDI soundfonts to fall back on, best first.
    std::vector<std::string> baseSoundFonts = soundfonts::kBases;
};

class BuiltinSynth final : public MidiPort {
  public:
    static constexpr double kSampleRate = 44100.0;
    // The output's gain: a forte note of a typical tone (the median of the
    // 128 programs, one key at velocity 127, volume 100) peaks near -12 dBFS,
    // and the parts' headroom for a raised resonance is given back.
    static constexpr double kToneGain = 0.56;

    // Plays on the first audio output that starts (PulseAudio or PipeWire's
    // pulse service, ALSA, JACK, SDL2, or those that the options name). Null
    // when no soundfont loads (problem: NoSoundFont), no audio output starts
    // (NoAudioOutput) or the start was called off (None). Loading a large
    // soundfont takes a while: call it off the user-interface thread.
    static std::unique_ptr<BuiltinSynth> StartPlaying(const SynthOptions &options = {},
                                                      PortProblem *problem = nullptr);
    // Without any audio output: sound is only what Render() pulls out.
    static std::unique_ptr<BuiltinSynth> StartOffline(double sampleRate = kSampleRate,
                                                      const SynthOptions &options = {});
    ~BuiltinSynth() override;

    void SendShort(std::uint32_t message) override;
    void SendLong(std::span<const std::uint8_t> sysex) override;
    void Reset() override;
    // False once the audio output has played nothing for about a second (its
    // sound server died or stopped), or when Recover found none that starts.
    // An offline synth, and one on SDL2, whose output cannot count its
    // periods, are always alive. Asked from one thread, the same that calls
    // Recover; a fresh output has two seconds' grace.
    bool Alive() override;
    // Starts the audio output anew, on the same outputs that starting tried;
    // true when one started and plays.
    bool Recover() override;
    // A song plays in the audio callback: the rendering stops at each
    // message, which then takes effect at the 64-frame block of FluidSynth's
    // nearest its frame (within 32 frames, 0.73 ms). Offline, Render plays it.
    // An output that cannot call us back (SDL2) does not play songs.
    void Play(std::shared_ptr<const Schedule> schedule, std::int64_t fromNanoseconds,
              std::shared_ptr<PlaybackProgress> progress) override;
    void StopPlaying() override;

    // A complete F0..F7 message; true when the synthesizer acted on it.
    bool HandleSysEx(std::span<const std::uint8_t> sysex);
    // The next frames as interleaved stereo samples, as the audio output
    // would play them; empty when the synth plays on an audio output, which
    // pulls the frames itself.
    std::vector<float> Render(int frames);
    // The audio.driver it plays on; empty when offline. Recover may change it.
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
    static std::unique_ptr<BuiltinSynth> StartLoaded(double sampleRate, const SynthOptions &options,
                                                     PortProblem &problem);
    bool Configure(double sampleRate, bool effects);
    bool LoadSoundFonts(const SynthOptions &options);
    bool LoadChosenSoundFonts(const SynthOptions &options);
    bool LoadUserSoundFont(const std::string &path, const std::atomic<bool> &cancelled);
    bool LoadDefaultSoundFonts(const std::vector<std::string> &bases,
                               const std::atomic<bool> &cancelled);
    bool Load(const std::string &path, const std::atomic<bool> &cancelled);
    bool PlaysOnAudioOutput() const { return !audioDrivers_.empty(); }
    bool StartAudio();
    bool StartAudioOn(const std::string &name);
    void StopAudio();
    // The audio output's callback: renders one period and counts it.
    static int PlayPeriod(void *self, int frames, int effectCount, float *effects[],
                          int outputCount, float *outputs[]);
    void SendChannelMessage(int kind, int channel, int data1, int data2);
    void SendPacked(std::uint32_t message);
    // The next frames with the song's messages put in between.
    void RenderPlaying(int frames, float *left, float *right);
    void PlayScheduled(const TimedMessage &message);
    // FluidSynth's next frames through the limiter, into two buffers.
    void RenderLimited(int frames, float *left, float *right);

    // Destroyed by the destructor, driver first, then the synth, then the
    // settings that both were made from.
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings_;
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth_;
    std::unique_ptr<GsPartLayer> partLayer_;
    std::unique_ptr<AudioSubsystem> audioSubsystem_;
    std::unique_ptr<fluid_audio_driver_t, DriverDeleter> driver_;
    AudioHeartbeat heartbeat_;
    // The output's last stage, and whether it has anything to play.
    std::unique_ptr<OutputLimiter> limiter_;
    std::unique_ptr<QuietOutput> quiet_;
    // False on an output that cannot call us back each period (SDL2).
    bool outputCallsBack_ = false;
    // True on an output whose callback may wait while there is nothing to play.
    bool waitsWhenIdle_ = false;
    // The outputs to try, in order; empty when offline.
    std::vector<std::string> audioDrivers_;
    std::string audioDriver_;
    std::string soundFont_;
    std::vector<std::string> soundFontLayers_;
    // The part layer is used by the port's thread and, while a song plays,
    // by the audio thread: one at a time.
    std::mutex partLayerMutex_;
    std::unique_ptr<FramePlayer> player_;
    std::uint32_t renderedFrames_ = 0; // the audio thread's clock
};
