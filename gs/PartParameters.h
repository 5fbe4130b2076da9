#pragma once
// The GS part as the editor sets it up: one row for each of the fifteen
// numbers of a channel record, in record order. A row says what the window
// calls the value, where the channel INI file keeps it, how it reaches the
// module, its range and its default. The window's controls, the transmitted
// messages, the INI files and both exports all read this table, so a new
// part parameter is one row here and one control in the window.

#include "gs/ChannelData.h"
#include "midi/MidiConstants.h"

#include <array>
#include <vector>

// The groups in the order the record, the INI files and the exports keep.
enum class PartGroup { Vibrato, Filter, Envelope, Program, Volume, Effect };

// How a value reaches the module.
enum class Carrier {
    Nrpn,       // NRPN <kNrpnMsb> <number>, the offset plus 64 as data entry
    Controller, // controller <number> with the value
    Bank        // the bank and program, sent together by TransmitBankAndProgram
};

struct PartParameter {
    PartGroup group;
    const char *caption; // the window's label
    const char *iniKey;  // the key in the group's INI section
    ValueField field;
    Carrier carrier;
    int number; // Nrpn: the parameter's LSB; Controller: the controller; Bank: unused
    int minimum;
    int maximum;
    int defaultValue;
};

// The sound parameters are signed offsets from the tone's own value, sent as
// NRPN 01 xx with the offset plus 64; 64 is the tone unchanged.
inline constexpr int kNrpnMsb = 1;
inline constexpr int kNrpnOffset = 64;
inline constexpr int kOffsetMin = -64;
inline constexpr int kOffsetMax = 63;
inline constexpr int kLevelMax = midi::kDataMax;

inline constexpr std::array<PartParameter, 15> kPartParameters{{
    {PartGroup::Vibrato, "Rate", "Rate", &TChannelData::VibRate, Carrier::Nrpn, 0x08, kOffsetMin,
     kOffsetMax, 0},
    {PartGroup::Vibrato, "Depth", "Depth", &TChannelData::VibDepth, Carrier::Nrpn, 0x09, kOffsetMin,
     kOffsetMax, 0},
    {PartGroup::Vibrato, "Delay", "Delay", &TChannelData::VibDelay, Carrier::Nrpn, 0x0A, kOffsetMin,
     kOffsetMax, 0},
    {PartGroup::Filter, "Cutoff Freq", "Cutoff", &TChannelData::Cutoff, Carrier::Nrpn, 0x20,
     kOffsetMin, kOffsetMax, 0},
    {PartGroup::Filter, "Resonance", "Resonance", &TChannelData::Resonance, Carrier::Nrpn, 0x21,
     kOffsetMin, kOffsetMax, 0},
    {PartGroup::Envelope, "Attack", "Attack", &TChannelData::Attack, Carrier::Nrpn, 0x63,
     kOffsetMin, kOffsetMax, 0},
    {PartGroup::Envelope, "Decay", "Decay", &TChannelData::Decay, Carrier::Nrpn, 0x64, kOffsetMin,
     kOffsetMax, 0},
    // "Releace" is how the window and existing INI files spell it; a
    // "Release" key is not ours.
    {PartGroup::Envelope, "Releace", "Releace", &TChannelData::Release, Carrier::Nrpn, 0x66,
     kOffsetMin, kOffsetMax, 0},
    {PartGroup::Program, "Map", "Map", &TChannelData::Map, Carrier::Bank, 0, 0, kLevelMax, 0},
    {PartGroup::Program, "Variation", "Variation", &TChannelData::Variation, Carrier::Bank, 0, 0,
     kLevelMax, 0},
    {PartGroup::Program, "Program Number", "Program", &TChannelData::Program, Carrier::Bank, 0, 0,
     kLevelMax, 0},
    {PartGroup::Volume, "Volume", "Volume", &TChannelData::Volume, Carrier::Controller,
     midi::kCcVolume, 0, kLevelMax, 100},
    {PartGroup::Volume, "Expression", "Expression", &TChannelData::Expression, Carrier::Controller,
     midi::kCcExpression, 0, kLevelMax, 127},
    {PartGroup::Effect, "Reverb", "Reverb", &TChannelData::Reverb, Carrier::Controller,
     midi::kCcReverb, 0, kLevelMax, 40},
    {PartGroup::Effect, "Chorus", "Chorus", &TChannelData::Chorus, Carrier::Controller,
     midi::kCcChorus, 0, kLevelMax, 0},
}};

// The INI section of each group.
constexpr const char *IniSection(PartGroup group) {
    switch (group) {
    case PartGroup::Vibrato:
        return "Vibrato";
    case PartGroup::Filter:
        return "Filter";
    case PartGroup::Envelope:
        return "Envelope";
    case PartGroup::Program:
        return "Program";
    case PartGroup::Volume:
        return "Volume";
    case PartGroup::Effect:
        return "Effect";
    }
    return "";
}

// The rows of one group, or of one carrier, in table order.
std::vector<const PartParameter *> ParametersOf(PartGroup group);
std::vector<const PartParameter *> ParametersCarriedBy(Carrier carrier);

// The row of a record field.
constexpr const PartParameter &ParameterOf(ValueField field) {
    for (const PartParameter &parameter : kPartParameters)
        if (parameter.field == field)
            return parameter;
    throw "every field of the record has a row";
}

// The data byte of an NRPN offset: -64..63 become 0..127, and an offset out
// of that range is held to its nearer end.
constexpr int NrpnDataByte(int offset) {
    return (offset < kOffsetMin   ? kOffsetMin
            : offset > kOffsetMax ? kOffsetMax
                                  : offset) +
           kNrpnOffset;
}
