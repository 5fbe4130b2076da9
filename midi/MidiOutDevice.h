#pragma once
// The program's only way to the MIDI output: one port at a time, the channel
// that every channel message goes to, and the packing of channel messages.

#include "midi/MidiPlatform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Result codes of the sends, as the system's MIDI output reports them.
constexpr int MMSYSERR_NOERROR = 0;
constexpr int MMSYSERR_INVALHANDLE = 5;

namespace midi {
constexpr int kNoteOn = 0x90;
constexpr int kControlChange = 0xB0;
constexpr int kProgramChange = 0xC0;
constexpr int kCcBankMsb = 0;
constexpr int kCcModulation = 1;
constexpr int kCcDataEntry = 6;
constexpr int kCcVolume = 7;
constexpr int kCcExpression = 11;
constexpr int kCcBankLsb = 32;
constexpr int kCcReverb = 91;
constexpr int kCcChorus = 93;
constexpr int kCcNrpnLsb = 98;
constexpr int kCcNrpnMsb = 99;
constexpr int kCcRpnLsb = 100;
constexpr int kCcRpnMsb = 101;
constexpr int kCcResetAllControllers = 121;
constexpr int kDataMax = 127;

// A value for a data byte: values outside 0..127 would read as status bytes
// and corrupt the stream, so they are held to the nearest end.
constexpr int DataByte(int value) { return value < 0 ? 0 : value > kDataMax ? kDataMax : value; }
constexpr bool IsDataByte(int value) { return value >= 0 && value <= kDataMax; }
} // namespace midi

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
    // Counts the ports opened so far, so that a late answer about an earlier
    // port is not taken for the one open now.
    int PortNumber() const { return portNumber_; }
    std::string GetDeviceName(int deviceIndex) const;

    // Packs without masking; keeping operands in range is the caller's duty.
    int ShortMsg(int status, int channel, int data1, int data2);
    int LongMsg(const std::uint8_t *data, int length);

    // The named messages go to Channel. Their data values are held to 0..127;
    // a note or program outside 0..127 is not sent at all.
    int NoteOn(int note, int velocity);
    int NoteOff(int note);
    int ProgramChange(int program);
    int ControlChange(int controller, int value);
    int BankSelect(int lsb, int msb);
    int Nrpn(int msb, int lsb, int value);
    int SetVolume(int value);
    int SetExpression(int value);
    int SetReverb(int value);
    int SetChorus(int value);

    int NumDevs = 0;
    int Channel = 0;

  private:
    MidiPlatform &platform_;
    std::unique_ptr<MidiPort> hMidiOut;
    int portNumber_ = 0;
};
