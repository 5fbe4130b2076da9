#include "synth/BuiltinSynth.h"

#include "midi/SystemMessages.h"
#include "midi/ports/QuietProbing.h"
#include "synth/SoundFontFiles.h"
#include "midi/WireChecks.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <malloc.h>

#include <array>
#include <cmath>
#include <mutex>
#include <iostream>
#include <thread>

namespace {
constexpr int kAllChannels = -1;
constexpr int kPitchBendDataBits = 7;
constexpr const char *kJackClientName = "Sonvara synth";

// The parts' headroom for a raised resonance comes back here, for all alike.
double OutputGain() {
    return BuiltinSynth::kToneGain * std::pow(10.0, double(kLevelHeadroomCentibels) / 200.0);
}

const std::atomic<bool> kNeverCancelled{false};

// A key of the preview keyboard should sound within a few hundredths of a
// second, and the sound must not break up while the machine is busy (the
// output thread gets realtime priority only where the user may have it).
// PulseAudio keeps one period queued and we render the next: a note is heard
// within two periods (at most 46 ms, 35 ms on average). ALSA keeps periods x
// size frames queued (4 x 256 = 23 ms). SDL2 wants a power of two and adds
// one buffer of its own. JACK renders in the server's own cycle and ignores
// both, so a note-on is heard at the next cycle.
struct AudioDriverChoice {
    const char *name;
    bool needsSdl;
    // FluidSynth's SDL2 output cannot call us back each period.
    bool callsBack;
    // Its callback runs on a thread of its own that may wait there while
    // there is nothing to play (not JACK's, which must never wait).
    bool mayWaitWhenIdle;
    int periodSize; // 0: FluidSynth's default
    int periods;
};
// Tried in this order unless the options name others; the first that starts plays.
constexpr std::array<AudioDriverChoice, 4> kAudioDrivers{{{"pulseaudio", false, true, true, 1024, 2},
                                                          {"alsa", false, true, false, 256, 4},
                                                          {"jack", false, true, false, 64, 2},
                                                          {"sdl2", true, false, false, 512, 2}}};
// While idle, an output that may wait asks again this often, so that it
// plays a period now and then and its heartbeat shows it alive.
constexpr std::chrono::milliseconds kIdleWait{400};
// A song is let go of within a period or two; an output that takes longer
// has stopped playing.
constexpr std::chrono::milliseconds kLetGoLimit{500};
static_assert(2 * kIdleWait < AudioHeartbeat::kSilenceLimit);

std::vector<std::string> AudioDriversToTry(const std::vector<std::string> &chosen) {
    if (!chosen.empty())
        return chosen;
    std::vector<std::string> names;
    for (const auto &choice : kAudioDrivers)
        names.emplace_back(choice.name);
    return names;
}

// An output of FluidSynth's that the table does not know plays with
// FluidSynth's own buffer settings.
AudioDriverChoice ChoiceNamed(const std::string &name) {
    for (const auto &choice : kAudioDrivers)
        if (name == choice.name)
            return choice;
    return {name.c_str(), false, true, false, 0, 0};
}

void SetPeriods(fluid_settings_t *settings, const AudioDriverChoice &choice) {
    int size = choice.periodSize;
    int periods = choice.periods;
    if (size == 0)
        fluid_settings_getint_default(settings, "audio.period-size", &size);
    if (periods == 0)
        fluid_settings_getint_default(settings, "audio.periods", &periods);
    fluid_settings_setint(settings, "audio.period-size", size);
    fluid_settings_setint(settings, "audio.periods", periods);
}
} // namespace

// FluidSynth's SDL2 output needs the application to bring up SDL's audio
// first, and to keep it up while the output plays.
class AudioSubsystem {
  public:
    static std::unique_ptr<AudioSubsystem> StartSdl() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return nullptr;
        return std::unique_ptr<AudioSubsystem>(new AudioSubsystem);
    }
    ~AudioSubsystem() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }
    AudioSubsystem(const AudioSubsystem &) = delete;
    AudioSubsystem &operator=(const AudioSubsystem &) = delete;

  private:
    AudioSubsystem() = default;
};

std::unique_ptr<BuiltinSynth> BuiltinSynth::StartPlaying(const SynthOptions &options,
                                                         PortProblem *problem) {
    KeepJackServerFromStarting();
    PortProblem why = PortProblem::None;
    std::unique_ptr<BuiltinSynth> synth = StartLoaded(kSampleRate, options, why);
    if (synth) {
        synth->audioDrivers_ = AudioDriversToTry(options.audioDrivers);
        if (!synth->StartAudio()) {
            synth.reset();
            why = PortProblem::NoAudioOutput;
        }
    }
    if (problem)
        *problem = why;
    return synth;
}

std::unique_ptr<BuiltinSynth> BuiltinSynth::StartOffline(double sampleRate,
                                                         const SynthOptions &options) {
    PortProblem ignored = PortProblem::None;
    return StartLoaded(sampleRate, options, ignored);
}

namespace {
// FluidSynth's own handlers, as they were before ours went in.
constexpr int kFluidLevels = FLUID_DBG + 1;
std::array<fluid_log_function_t, kFluidLevels> gFluidLog{};

void FluidMessage(int level, const char *message, void *data) {
    if (QuietProbing::Active() || level < 0 || level >= kFluidLevels)
        return;
    if (const fluid_log_function_t original = gFluidLog[static_cast<std::size_t>(level)])
        original(level, message, data);
}

// FluidSynth is held to QuietProbing as alsa-lib and JACK are: quiet on the
// thread that probes the audio outputs, heard everywhere else.
void HoldFluidSynthToQuietProbing() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        for (int level = 0; level < kFluidLevels; ++level)
            gFluidLog[static_cast<std::size_t>(level)] =
                fluid_set_log_function(level, FluidMessage, nullptr);
    });
}
} // namespace

std::unique_ptr<BuiltinSynth>
BuiltinSynth::StartLoaded(double sampleRate, const SynthOptions &options, PortProblem &problem) {
    HoldFluidSynthToQuietProbing();
    std::unique_ptr<BuiltinSynth> synth(new BuiltinSynth);
    if (!synth->Configure(sampleRate, options.effects)) {
        problem = PortProblem::CannotOpen;
        return nullptr;
    }
    if (!synth->LoadSoundFonts(options)) {
        const bool cancelled = options.cancelled && options.cancelled->load();
        problem = cancelled ? PortProblem::None : PortProblem::NoSoundFont;
        return nullptr;
    }
    return synth;
}

BuiltinSynth::~BuiltinSynth() {
    StopAudio();
    partLayer_.reset();
    synth_.reset(); // unloads the soundfonts
    settings_.reset();
    // A soundfont's samples were allocated in many pieces, and malloc keeps
    // what they leave free for this process; give it back to the system.
    malloc_trim(0);
}

bool BuiltinSynth::Configure(double sampleRate, bool effects) {
    settings_.reset(new_fluid_settings());
    if (!settings_)
        return false;
    fluid_settings_t *settings = settings_.get();
    // The synthesizer answers the GS messages of the reset menu, which carry
    // the device id a GS module answers to.
    const bool configured =
        fluid_settings_setnum(settings, "synth.sample-rate", sampleRate) == FLUID_OK &&
        fluid_settings_setnum(settings, "synth.gain", OutputGain()) == FLUID_OK &&
        fluid_settings_setint(settings, "synth.device-id", sysex::kGsDeviceId) == FLUID_OK &&
        fluid_settings_setstr(settings, "synth.midi-bank-select", "gs") == FLUID_OK &&
        fluid_settings_setint(settings, "synth.reverb.active", effects) == FLUID_OK &&
        fluid_settings_setint(settings, "synth.chorus.active", effects) == FLUID_OK;
    if (!configured)
        return false;
    synth_.reset(new_fluid_synth(settings));
    if (!synth_)
        return false;
    soundfonts::AddCancellableLoader(settings, synth_.get());
    partLayer_ = std::make_unique<GsPartLayer>(synth_.get());
    limiter_ = std::make_unique<OutputLimiter>(sampleRate);
    quiet_ = std::make_unique<QuietOutput>(sampleRate);
    player_ = std::make_unique<FramePlayer>(static_cast<std::uint32_t>(sampleRate));
    return true;
}

bool BuiltinSynth::LoadSoundFonts(const SynthOptions &options) {
    if (!LoadChosenSoundFonts(options))
        return false;
    // The part layer picks presets by what the loaded soundfonts hold.
    partLayer_->SoundFontLoaded();
    return true;
}

bool BuiltinSynth::LoadChosenSoundFonts(const SynthOptions &options) {
    const std::atomic<bool> &cancelled = options.cancelled ? *options.cancelled : kNeverCancelled;
    if (!options.soundFont.empty() && LoadUserSoundFont(options.soundFont, cancelled))
        return true;
    return !cancelled && LoadDefaultSoundFonts(options.baseSoundFonts, cancelled);
}

bool BuiltinSynth::LoadUserSoundFont(const std::string &path, const std::atomic<bool> &cancelled) {
    std::string problem = soundfonts::FileProblem(path);
    if (problem.empty() && Load(path, cancelled))
        return true;
    if (cancelled)
        return false;
    if (problem.empty())
        problem = "it is damaged or not a complete soundfont";
    std::cerr << "sonvara: cannot play the soundfont \"" << path << "\": " << problem
              << "; playing the default soundfont instead.\n";
    return false;
}

bool BuiltinSynth::LoadDefaultSoundFonts(const std::vector<std::string> &bases,
                                         const std::atomic<bool> &cancelled) {
    for (const std::string &base : bases) {
        if (!Load(base, cancelled))
            continue;
        Load(soundfonts::kGsSupplement, cancelled);
        return !cancelled;
    }
    return false;
}

// Each soundfont loaded lies over the ones before: FluidSynth looks for a
// preset in the last one first. Nothing is opened before FileProblem has
// seen a regular file: a FIFO or a device would keep the load waiting.
bool BuiltinSynth::Load(const std::string &path, const std::atomic<bool> &cancelled) {
    if (cancelled || !soundfonts::FileProblem(path).empty())
        return false;
    const int id = soundfonts::LoadCancellable(synth_.get(), path, cancelled);
    if (id == FLUID_FAILED)
        return false;
    CoverWithShapedPresets(synth_.get(), id, *partLayer_);
    if (soundFontLayers_.empty())
        soundFont_ = path;
    soundFontLayers_.push_back(path);
    return true;
}

bool BuiltinSynth::Alive() {
    if (!PlaysOnAudioOutput())
        return true;
    if (!driver_)
        return false;
    return !outputCallsBack_ || heartbeat_.Alive();
}

bool BuiltinSynth::Recover() {
    if (!PlaysOnAudioOutput())
        return true;
    StopAudio();
    if (!StartAudio())
        return false;
    return !outputCallsBack_ || heartbeat_.WaitForFirstPeriod(AudioHeartbeat::kStartGrace);
}

// Probing outputs that are not there fails as a matter of course, and the
// libraries say so on the terminal: only here are they kept quiet.
bool BuiltinSynth::StartAudio() {
    QuietProbing quiet;
    fluid_settings_t *settings = settings_.get();
    // Under JACK nothing is heard until the output is connected to the
    // speakers, and no one else will connect it.
    fluid_settings_setint(settings, "audio.jack.autoconnect", 1);
    fluid_settings_setstr(settings, "audio.jack.id", kJackClientName);
    for (const std::string &name : audioDrivers_)
        if (StartAudioOn(name))
            return true;
    return false;
}

bool BuiltinSynth::StartAudioOn(const std::string &name) {
    const AudioDriverChoice choice = ChoiceNamed(name);
    std::unique_ptr<AudioSubsystem> subsystem;
    if (choice.needsSdl && !(subsystem = AudioSubsystem::StartSdl()))
        return false;
    fluid_settings_t *settings = settings_.get();
    if (fluid_settings_setstr(settings, "audio.driver", name.c_str()) != FLUID_OK)
        return false;
    SetPeriods(settings, choice);
    heartbeat_.Restart();
    waitsWhenIdle_ = choice.mayWaitWhenIdle;
    quiet_->AllowWaiting();
    driver_.reset(choice.callsBack ? new_fluid_audio_driver2(settings, PlayPeriod, this)
                                   : new_fluid_audio_driver(settings, synth_.get()));
    if (!driver_)
        return false;
    outputCallsBack_ = choice.callsBack;
    audioSubsystem_ = std::move(subsystem);
    audioDriver_ = name;
    return true;
}

// Deleting the output of a server that died has the libraries complain.
void BuiltinSynth::StopAudio() {
    QuietProbing quiet;
    quiet_->StopWaiting();
    driver_.reset();
    audioSubsystem_.reset();
}

// On the output's realtime thread. The output hands over one buffer a
// channel, left then right, `frames` long; whatever is in them is replaced.
int BuiltinSynth::PlayPeriod(void *self, int frames, int, float *[], int outputCount,
                             float *outputs[]) {
    auto &synth = *static_cast<BuiltinSynth *>(self);
    if (outputCount >= 2) {
        // A song keeps time only while every period is rendered.
        const bool playing = synth.player_->Busy();
        if (!playing && !synth.quiet_->ShouldRender() && synth.waitsWhenIdle_)
            synth.quiet_->WaitForMessage(kIdleWait);
        if (playing || synth.quiet_->ShouldRender()) {
            synth.RenderPlaying(frames, outputs[0], outputs[1]);
        } else {
            std::fill_n(outputs[0], frames, 0.0f);
            std::fill_n(outputs[1], frames, 0.0f);
        }
    }
    synth.heartbeat_.Beat();
    return FLUID_OK;
}

void BuiltinSynth::RenderLimited(int frames, float *left, float *right) {
    fluid_synth_write_float(synth_.get(), frames, left, 0, 1, right, 0, 1);
    quiet_->Rendered(left, right, static_cast<std::size_t>(frames));
    limiter_->Process(left, right, static_cast<std::size_t>(frames));
}

// FluidSynth starts what a message does at its next block of 64 frames; a
// message put in before the block nearest its frame is at most half a block
// away from it.
constexpr std::uint32_t kFluidBlock = 64;

void BuiltinSynth::RenderPlaying(int frames, float *left, float *right) {
    const std::uint32_t cycleStart = renderedFrames_;
    player_->BeginCycle(cycleStart, [this](std::uint32_t message) { SendPacked(message); });
    int done = 0;
    for (;;) {
        const std::int64_t offset = player_->NextOffset(cycleStart);
        if (offset < 0)
            break;
        const std::uint32_t due = cycleStart + static_cast<std::uint32_t>(offset);
        const std::uint32_t blockStart = (due + kFluidBlock / 2) & ~(kFluidBlock - 1);
        const auto at = static_cast<std::int32_t>(blockStart - cycleStart);
        if (at >= frames)
            break;
        if (at > done) {
            RenderLimited(at - done, left + done, right + done);
            done = at;
        }
        PlayScheduled(player_->Next());
        player_->Advance();
    }
    if (done < frames)
        RenderLimited(frames - done, left + done, right + done);
    renderedFrames_ += static_cast<std::uint32_t>(frames);
    player_->EndCycle(renderedFrames_);
}

void BuiltinSynth::PlayScheduled(const TimedMessage &message) {
    if (message.sysex < 0) {
        SendPacked(message.shortMessage);
        return;
    }
    const Schedule &schedule = player_->Playing();
    if (static_cast<std::size_t>(message.sysex) < schedule.sysex.size()) {
        std::lock_guard lock(partLayerMutex_);
        HandleSysEx(schedule.sysex[message.sysex]);
    }
}

void BuiltinSynth::SendPacked(std::uint32_t message) {
    const auto onWire = ShortMessageOnWire(message);
    const auto bytes = onWire.Bytes();
    if (!wire::IsChannelMessage(bytes))
        return;
    const int data2 = bytes.size() > 2 ? bytes[2] : 0;
    std::lock_guard lock(partLayerMutex_);
    SendChannelMessage(bytes[0] & midi::kKindMask, bytes[0] & midi::kChannelMask, bytes[1], data2);
}

void BuiltinSynth::Play(std::shared_ptr<const Schedule> schedule, std::int64_t fromNanoseconds,
                        std::shared_ptr<PlaybackProgress> progress) {
    StopPlaying();
    const bool canPlay = !PlaysOnAudioOutput() || (driver_ && outputCallsBack_);
    if (!schedule || !progress || !canPlay) {
        if (progress)
            progress->finished = true;
        return;
    }
    player_->HandOver(std::move(schedule), fromNanoseconds, std::move(progress));
    quiet_->Wake();
}

void BuiltinSynth::StopPlaying() {
    if (!player_ || !player_->HandedOver())
        return;
    player_->Withdraw();
    if (!PlaysOnAudioOutput()) {
        // Offline, whoever renders is the caller: it lets go here and now.
        player_->BeginCycle(renderedFrames_, [this](std::uint32_t message) { SendPacked(message); });
        player_->LetGo();
        return;
    }
    quiet_->Wake();
    const auto deadline = std::chrono::steady_clock::now() + kLetGoLimit;
    while (!player_->LetGo()) {
        if (!driver_ || std::chrono::steady_clock::now() >= deadline) {
            // An output that no longer plays: once it is gone, so is its hold
            // on the song; the health check starts it again.
            StopAudio();
            player_->Discard(true);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void BuiltinSynth::SendShort(std::uint32_t message) {
    SendPacked(message);
    quiet_->Wake();
}

void BuiltinSynth::SendChannelMessage(int kind, int channel, int data1, int data2) {
    if (partLayer_->Intercept(kind, channel, data1, data2))
        return;
    fluid_synth_t *synth = synth_.get();
    switch (kind) {
    case midi::kNoteOn:
        if (data2 > 0) {
            fluid_synth_noteon(synth, channel, data1, data2);
            break;
        }
        [[fallthrough]];
    case midi::kNoteOff:
        fluid_synth_noteoff(synth, channel, data1);
        break;
    case midi::kKeyPressure:
        fluid_synth_key_pressure(synth, channel, data1, data2);
        break;
    case midi::kControlChange:
        fluid_synth_cc(synth, channel, data1, data2);
        break;
    case midi::kProgramChange:
        fluid_synth_program_change(synth, channel, data1);
        break;
    case midi::kChannelPressure:
        fluid_synth_channel_pressure(synth, channel, data1);
        break;
    case midi::kPitchBend:
        fluid_synth_pitch_bend(synth, channel, data1 | (data2 << kPitchBendDataBits));
        break;
    default:
        break;
    }
}

void BuiltinSynth::SendLong(std::span<const std::uint8_t> sysex) {
    {
        std::lock_guard lock(partLayerMutex_);
        HandleSysEx(sysex);
    }
    quiet_->Wake();
}

bool BuiltinSynth::HandleSysEx(std::span<const std::uint8_t> sysex) {
    if (!wire::IsCompleteSysEx(sysex) || sysex.size() == 2)
        return false;
    // FluidSynth wants the message without its F0 and F7.
    const auto *body = reinterpret_cast<const char *>(sysex.data() + 1);
    const int length = static_cast<int>(sysex.size() - 2);
    int handled = 0;
    const int result = fluid_synth_sysex(synth_.get(), body, length, nullptr, nullptr, &handled, 0);
    const bool reset = partLayer_->AfterSysEx(sysex);
    return (result == FLUID_OK && handled != 0) || reset;
}

void BuiltinSynth::Reset() {
    fluid_synth_all_notes_off(synth_.get(), kAllChannels);
    quiet_->Wake();
}

std::vector<float> BuiltinSynth::Render(int frames) {
    if (PlaysOnAudioOutput() || frames <= 0)
        return {};
    const auto count = static_cast<std::size_t>(frames);
    std::vector<float> left(count), right(count), samples(count * 2);
    RenderPlaying(frames, left.data(), right.data());
    for (std::size_t i = 0; i < count; ++i) {
        samples[2 * i] = left[i];
        samples[2 * i + 1] = right[i];
    }
    return samples;
}
