/*
 * Holds at most one MidiPort from the platform, packs channel messages for it and numbers each
 * port that opens, so callbacks can tell which port they came from. Muting is kept as one flag per
 * channel. ControlChange applies it to volume, and it reaches a playing song as a bitmask through
 * the progress object that Play keeps a weak reference to. Close stops playback and resets the
 * port before releasing it.
 */
#include "midi/MidiOutDevice.h"

#include "midi/SystemMessages.h"

#include <utility>

// NumDevs is read once here and changes later only through UpdateDeviceCount.
CMidiOutDevice::CMidiOutDevice(MidiPlatform &platform)
    : NumDevs(platform.DeviceCount()), platform_(platform) {}

CMidiOutDevice::CMidiOutDevice(MidiPlatform &platform, int deviceId) : CMidiOutDevice(platform) {
    Open(deviceId);
}

CMidiOutDevice::~CMidiOutDevice() {
    Close();
}

bool CMidiOutDevice::Open(int deviceId) {
    // Closing first stops and resets the previous port. portNumber_ advances only when the new
    // port opens.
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
    // The number is captured now, so a late answer carries the number of the port it was asked
    // about, not the one open when it arrives.
    hMidiOut->WhenSettled([handler = std::move(handler), number = portNumber_](bool opened) {
        handler(opened, number);
    });
}

PortProblem CMidiOutDevice::Problem() const {
    return hMidiOut ? hMidiOut->Problem() : PortProblem::None;
}

std::string CMidiOutDevice::ProblemDetail() const {
    return hMidiOut ? hMidiOut->ProblemDetail() : std::string();
}

void CMidiOutDevice::WhenConnectionChanges(
    std::function<void(bool connected, int portNumber)> handler) {
    if (!hMidiOut)
        return;
    hMidiOut->WhenConnectionChanges(
        [handler = std::move(handler), number = portNumber_](bool connected) {
            handler(connected, number);
        });
}

bool CMidiOutDevice::DevicePresent(int deviceIndex) const {
    return platform_.DevicePresent(deviceIndex);
}

void CMidiOutDevice::ScanDevices(std::function<void()> done) {
    platform_.ScanDevices(std::move(done));
}

void CMidiOutDevice::UpdateDeviceCount() {
    NumDevs = platform_.DeviceCount();
}

void CMidiOutDevice::Close() {
    if (!hMidiOut)
        return;
    StopPlaying();
    // Reset ends sounding notes while the port still exists to send them.
    hMidiOut->Reset();
    hMidiOut.reset();
}

void CMidiOutDevice::Play(std::shared_ptr<const Schedule> schedule, std::int64_t fromNanoseconds,
                          std::shared_ptr<PlaybackProgress> progress) {
    if (!hMidiOut) {
        // With no port, the song is reported finished at once, as a port that cannot play reports
        // it.
        if (progress)
            progress->finished = true;
        return;
    }
    playing_ = true;
    // Only a weak reference is kept, so SilenceVolume can reach the song while it plays without
    // keeping its progress alive.
    playingProgress_ = progress;
    if (progress)
        progress->silencedVolumes = SilencedVolumes();
    hMidiOut->Play(std::move(schedule), fromNanoseconds, std::move(progress));
}

// Stopping when nothing was played sends nothing, so that closing a port
// that never played keeps its traffic as it was.
void CMidiOutDevice::StopPlaying() {
    // exchange clears playing_ and yields its old value, so a second stop sends nothing.
    if (!hMidiOut || !std::exchange(playing_, false))
        return;
    hMidiOut->StopPlaying();
}

std::string CMidiOutDevice::GetDeviceName(int deviceIndex) const {
    return platform_.DeviceName(deviceIndex);
}

int CMidiOutDevice::ShortMsg(int status, int channel, int data1, int data2) {
    if (!hMidiOut)
        return MMSYSERR_INVALHANDLE;
    // For status 0x90, channel 2, data 60 and 100, the word is 0x643C92. An operand out of range
    // spills into the neighbouring byte.
    const auto word = static_cast<std::uint32_t>(status | channel | (data1 << 8) | (data2 << 16));
    hMidiOut->SendShort(word);
    return MMSYSERR_NOERROR;
}

int CMidiOutDevice::LongMsg(const std::uint8_t *data, int length) {
    // Null data or a length of zero or less gives the same code as a missing port.
    if (!hMidiOut || data == nullptr || length <= 0)
        return MMSYSERR_INVALHANDLE;
    hMidiOut->SendLong({data, static_cast<std::size_t>(length)});
    return MMSYSERR_NOERROR;
}

int CMidiOutDevice::NoteOn(int channel, int note, int velocity) {
    // A note outside 0..127 sends nothing, yet still reports success.
    if (!midi::IsDataByte(note))
        return MMSYSERR_NOERROR;
    return ShortMsg(midi::kNoteOn, channel, note, midi::DataByte(velocity));
}

int CMidiOutDevice::NoteOff(int channel, int note) {
    // A note-off goes out as a note-on with velocity 0.
    return NoteOn(channel, note, 0);
}

int CMidiOutDevice::ProgramChange(int channel, int program) {
    if (!midi::IsDataByte(program))
        return MMSYSERR_NOERROR;
    return ShortMsg(midi::kProgramChange, channel, program, 0);
}

int CMidiOutDevice::ControlChange(int channel, int controller, int value) {
    // Only controller 7 is muted; any value sent for a silenced channel becomes 0.
    if (controller == midi::kCcVolume && VolumeSilenced(channel))
        value = 0;
    return ShortMsg(midi::kControlChange, channel, midi::DataByte(controller),
                    midi::DataByte(value));
}

int CMidiOutDevice::BankSelect(int channel, int lsb, int msb) {
    // Bank MSB goes before LSB.
    ControlChange(channel, midi::kCcBankMsb, msb);
    return ControlChange(channel, midi::kCcBankLsb, lsb);
}

int CMidiOutDevice::Nrpn(int channel, int msb, int lsb, int value) {
    // NRPN MSB, then LSB, then data entry: the parameter is chosen before the value arrives.
    ControlChange(channel, midi::kCcNrpnMsb, msb);
    ControlChange(channel, midi::kCcNrpnLsb, lsb);
    return ControlChange(channel, midi::kCcDataEntry, value);
}

int CMidiOutDevice::Rpn(int channel, int msb, int lsb, int dataMsb, int dataLsb) {
    ControlChange(channel, midi::kCcRpnMsb, msb);
    ControlChange(channel, midi::kCcRpnLsb, lsb);
    ControlChange(channel, midi::kCcDataEntry, dataMsb);
    if (dataLsb >= 0)
        ControlChange(channel, midi::kCcDataEntryLsb, dataLsb);
    // The 7F 7F selection afterwards leaves no RPN open for a stray data entry.
    ControlChange(channel, midi::kCcRpnMsb, midi::kRpnNull);
    return ControlChange(channel, midi::kCcRpnLsb, midi::kRpnNull);
}

int CMidiOutDevice::GsPartDataSet(int channel, int parameter, int data) {
    // The parameter is cast to a byte, not clamped, while the data is held to 0..127.
    const sysex::GsDataSetMessage message =
        sysex::GsDataSet(sysex::GsPartAddress(channel, static_cast<std::uint8_t>(parameter)),
                         static_cast<std::uint8_t>(midi::DataByte(data)));
    return LongMsg(message.data(), static_cast<int>(message.size()));
}

int CMidiOutDevice::SetVolume(int channel, int value) {
    return ControlChange(channel, midi::kCcVolume, value);
}
int CMidiOutDevice::SetExpression(int channel, int value) {
    return ControlChange(channel, midi::kCcExpression, value);
}
int CMidiOutDevice::SetReverb(int channel, int value) {
    return ControlChange(channel, midi::kCcReverb, value);
}
int CMidiOutDevice::SetChorus(int channel, int value) {
    return ControlChange(channel, midi::kCcChorus, value);
}

void CMidiOutDevice::SilenceVolume(int channel, bool silenced) {
    // A channel outside 0..15 is ignored, but the playing song's mask is still refreshed.
    if (channel >= 0 && channel < midi::kChannels)
        silenced_[static_cast<std::size_t>(channel)] = silenced;
    // The song that plays holds it silent from its next message on.
    if (const auto progress = playingProgress_.lock())
        progress->silencedVolumes = SilencedVolumes();
}

std::uint16_t CMidiOutDevice::SilencedVolumes() const {
    // Bit n is set when channel n is muted; muting channels 0 and 9 gives 0x0201.
    std::uint16_t bits = 0;
    for (int channel = 0; channel < midi::kChannels; ++channel)
        if (silenced_[static_cast<std::size_t>(channel)])
            bits |= static_cast<std::uint16_t>(1U << channel);
    return bits;
}

bool CMidiOutDevice::VolumeSilenced(int channel) const {
    // A channel outside 0..15 counts as not muted.
    return channel >= 0 && channel < midi::kChannels &&
           silenced_[static_cast<std::size_t>(channel)];
}
