#pragma once
// What a GS module's sixteen parts hold after playing some traffic: for each
// row of the part table, the value the part last took. Tests and benchmarks
// play what reached a recorded port into it and compare the result with what
// a full resend of the window's channels would leave, so that "the module
// plays what the window shows" is checked on the wire, not assumed.

#include "gs/ChannelData.h"
#include "gs/PartParameters.h"
#include "tests/support/RecordingMidiPlatform.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class ModuleModel {
  public:
    // A value nothing has set since the port was opened: a module that has
    // just been connected may hold anything.
    static constexpr int kUnknown = -1;

    // Every value unknown, as a module behind a port just opened.
    ModuleModel();

    // Plays the recorded traffic in order. Opening a port makes every value
    // unknown again, since nothing says which module is behind it.
    void Play(const std::vector<RecordedEvent> &events);
    void PlayShort(std::span<const std::uint8_t> message);
    void PlayLong(std::span<const std::uint8_t> message);

    // The part's value of a row as the wire carried it: an NRPN's data byte,
    // a controller's value, an RPN's data entry as MSB * 128 + LSB, a GS data
    // set's byte, the bank numbers and program latched by the last program
    // change.
    int Value(int channel, const PartParameter &row) const;

    bool operator==(const ModuleModel &other) const { return parts_ == other.parts_; }
    // Where two models differ, one line per value, for a failing test.
    std::string Difference(const ModuleModel &other) const;

  private:
    struct Part {
        std::array<int, kPartParameters.size()> values{};
        // Held between messages: the NRPN that data entry writes to, and
        // the bank that the next program change selects.
        int nrpnMsb = kUnknown;
        int nrpnLsb = kUnknown;
        int rpnMsb = kUnknown;
        int rpnLsb = kUnknown;
        int bankMsb = kUnknown;
        int bankLsb = kUnknown;
    };
    void Forget();
    void GsReset();
    void Controller(Part &part, int number, int value);
    void RpnEntry(Part &part, int number, int value);
    void ProgramChange(Part &part, int program);

    std::array<Part, kChannelCount> parts_{};
    // Only the latched values are compared; what is held between messages
    // is not what the part plays.
    friend bool operator==(const Part &a, const Part &b) { return a.values == b.values; }
};

// The module after a GS Reset and every channel of `channels` sent whole, as
// the window's full set-up sends them.
ModuleModel ModuleAfterSetUp(const ChannelBank &channels);
