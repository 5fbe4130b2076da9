#pragma once
// The program's only way to the MIDI output: one port at a time and the
// packing of channel messages. Every channel message names its channel.

#include "midi/MidiConstants.h"
#include "midi/MidiPlatform.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Result codes of the sends, as the system's MIDI output reports them.
constexpr int MMSYSERR_NOERROR = 0;
constexpr int MMSYSERR_INVALHANDLE = 5;

class CMidiOutDevice {
  public:
    explicit CMidiOutDevice(MidiPlatform &platform);
    CMidiOutDevice(MidiPlatform &platform, int deviceId);
    ~CMidiOutDevice();
    CMidiOutDevice(const CMidiOutDevice &) = delete;
    CMidiOutDevice &operator=(const CMidiOutDevice &) = delete;

    bool Open(int deviceId);
    void Close();
    bool IsOpen() const { return hMidiOut != nullptr; }
    // A port that Open gave may still fail while it comes up in the
    // background (the built-in synthesizer loading its soundfont). The
    // handler learns once, on whichever thread finds out, whether it came up,
    // with the PortNumber() of that port. Nothing happens without an open port.
    void WhenSettled(std::function<void(bool opened, int portNumber)> handler);
    // Why the open port did not come up (see MidiPort::Problem).
    PortProblem Problem() const;
    std::string ProblemDetail() const;
    // The open port lost its receiver (false) or found it again (true); told
    // on whichever thread finds out, with the PortNumber() of that port.
    void WhenConnectionChanges(std::function<void(bool connected, int portNumber)> handler);
    // Counts the ports opened so far, so that a late answer about an earlier
    // port is not taken for the one open now.
    int PortNumber() const { return portNumber_; }
    std::string GetDeviceName(int deviceIndex) const;
    bool DevicePresent(int deviceIndex) const;
    // Looks for devices again (see MidiPlatform::ScanDevices); NumDevs
    // follows once UpdateDeviceCount() is called on the device's thread.
    void ScanDevices(std::function<void()> done);
    void UpdateDeviceCount();

    // Packs without masking; keeping operands in range is the caller's duty.
    int ShortMsg(int status, int channel, int data1, int data2);
    int LongMsg(const std::uint8_t *data, int length);

    // The named messages go to `channel` (0..15). Their data values are held
    // to 0..127; a note or program outside 0..127 is not sent at all.
    int NoteOn(int channel, int note, int velocity);
    int NoteOff(int channel, int note);
    int ProgramChange(int channel, int program);
    int ControlChange(int channel, int controller, int value);
    int BankSelect(int channel, int lsb, int msb);
    int Nrpn(int channel, int msb, int lsb, int value);
    // Selects RPN msb/lsb, sends data entry MSB (and LSB unless it is
    // negative), then cancels the selection with 7F 7F.
    int Rpn(int channel, int msb, int lsb, int dataMsb, int dataLsb = -1);
    // A GS data set of one byte to a patch part parameter of `channel`'s part.
    int GsPartDataSet(int channel, int parameter, int data);
    int SetVolume(int channel, int value);
    int SetExpression(int channel, int value);
    int SetReverb(int channel, int value);
    int SetChorus(int channel, int value);

    // A silenced channel's volume goes out as 0, whatever sends it (an edit,
    // a whole record, the set-up after a reset, the song that plays), so that a muted part stays
    // quiet until it is let go; the caller then sends the volume it holds.
    void SilenceVolume(int channel, bool silenced);
    bool VolumeSilenced(int channel) const;
    // Plays a song on the open port (see MidiPort::Play); the port stops it
    // when it closes.
    void Play(std::shared_ptr<const Schedule> schedule, std::int64_t fromNanoseconds,
              std::shared_ptr<PlaybackProgress> progress);
    void StopPlaying();

    int NumDevs = 0;

  private:
    std::uint16_t SilencedVolumes() const;

    MidiPlatform &platform_;
    std::unique_ptr<MidiPort> hMidiOut;
    int portNumber_ = 0;
    std::array<bool, midi::kChannels> silenced_{};
    bool playing_ = false; // a schedule was handed to the port and not stopped
    std::weak_ptr<PlaybackProgress> playingProgress_; // where a muted part reaches the song
};
