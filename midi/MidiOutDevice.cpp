#include "midi/MidiOutDevice.h"

CMidiOutDevice::CMidiOutDevice(MidiPlatform &platform)
    : NumDevs(platform.DeviceCount()), platform_(platform) {}

CMidiOutDevice::CMidiOutDevice(MidiPlatform &platform, int deviceId) : CMidiOutDevice(platform) {
    Open(deviceId);
}

CMidiOutDevice::~CMidiOutDevice() { Close(); }

bool CMidiOutDevice::Open(int deviceId) {
    Close();
    hMidiOut = platform_.Open(deviceId);
    if (!hMidiOut)
        return false;
    ++portNumber_;
    return true;
}

void CMidiOutDevice::WhenSettled(std::function<void(bool opened, int portNumber)> handler) {
    if (!hMidiOut)
        return;
    hMidiOut->WhenSettled([handler = std::move(handler), number = portNumber_](bool opened) {
        handler(opened, number);
    });
}

void CMidiOutDevice::Close() {
    if (!hMidiOut)
        return;
    hMidiOut->Reset();
    hMidiOut.reset();
}

std::string CMidiOutDevice::GetDeviceName(int deviceIndex) const {
    return platform_.DeviceName(deviceIndex);
}

int CMidiOutDevice::ShortMsg(int status, int channel, int data1, int data2) {
    if (!hMidiOut)
        return MMSYSERR_INVALHANDLE;
    const auto word = static_cast<std::uint32_t>(status | channel | (data1 << 8) | (data2 << 16));
    hMidiOut->SendShort(word);
    return MMSYSERR_NOERROR;
}

int CMidiOutDevice::LongMsg(const std::uint8_t *data, int length) {
    if (!hMidiOut || data == nullptr || length <= 0)
        return MMSYSERR_INVALHANDLE;
    hMidiOut->SendLong({data, static_cast<std::size_t>(length)});
    return MMSYSERR_NOERROR;
}

int CMidiOutDevice::NoteOn(int note, int velocity) {
    if (!midi::IsDataByte(note))
        return MMSYSERR_NOERROR;
    return ShortMsg(midi::kNoteOn, Channel, note, midi::DataByte(velocity));
}

int CMidiOutDevice::NoteOff(int note) { return NoteOn(note, 0); }

int CMidiOutDevice::ProgramChange(int program) {
    if (!midi::IsDataByte(program))
        return MMSYSERR_NOERROR;
    return ShortMsg(midi::kProgramChange, Channel, program, 0);
}

int CMidiOutDevice::ControlChange(int controller, int value) {
    return ShortMsg(midi::kControlChange, Channel, midi::DataByte(controller), midi::DataByte(value));
}

int CMidiOutDevice::BankSelect(int lsb, int msb) {
    ControlChange(midi::kCcBankMsb, msb);
    return ControlChange(midi::kCcBankLsb, lsb);
}

int CMidiOutDevice::Nrpn(int msb, int lsb, int value) {
    ControlChange(midi::kCcNrpnMsb, msb);
    ControlChange(midi::kCcNrpnLsb, lsb);
    return ControlChange(midi::kCcDataEntry, value);
}

int CMidiOutDevice::SetVolume(int value) { return ControlChange(midi::kCcVolume, value); }
int CMidiOutDevice::SetExpression(int value) { return ControlChange(midi::kCcExpression, value); }
int CMidiOutDevice::SetReverb(int value) { return ControlChange(midi::kCcReverb, value); }
int CMidiOutDevice::SetChorus(int value) { return ControlChange(midi::kCcChorus, value); }
