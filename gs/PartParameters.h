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
    // The control's hint (tooltip), where the caption alone misleads; UTF-8,
    // in lines short enough to stay within the window.
    const char *hint = nullptr;
};

// The sound parameters are signed offsets from the tone's own value, sent as
// NRPN 01 xx with the offset plus 64; 64 is the tone unchanged.
inline constexpr int kNrpnMsb = 1;
inline constexpr int kNrpnOffset = 64;
inline constexpr int kOffsetMin = -64;
inline constexpr int kOffsetMax = 63;
inline constexpr int kLevelMax = midi::kDataMax;

// A sound parameter: an offset from -64 to 63 that starts at 0.
constexpr PartParameter Offset(PartGroup group, ValueField field, int nrpnLsb, const char *caption,
                               const char *iniKey, const char *hint = nullptr) {
    return {group, caption, iniKey, field, Carrier::Nrpn, nrpnLsb, kOffsetMin, kOffsetMax, 0, hint};
}
// A level of 0 to 127, sent as a controller; the window names it as the INI file does.
constexpr PartParameter Level(PartGroup group, ValueField field, int controller, const char *name,
                              int defaultValue) {
    return {group, name, name, field, Carrier::Controller, controller, 0, kLevelMax, defaultValue};
}
// The bank and program numbers, 0 to 127.
constexpr PartParameter BankNumber(ValueField field, const char *caption, const char *iniKey) {
    return {PartGroup::Program, caption, iniKey, field, Carrier::Bank, 0, 0, kLevelMax, 0};
}

inline constexpr std::array<PartParameter, 15> kPartParameters{{
    // The rate and the delay shape a vibrato that the depth or the
    // modulation wheel brings in; most tones have none of their own.
    Offset(PartGroup::Vibrato, &TChannelData::VibRate, 0x08, "Rate", "Rate",
           "ﾋﾞﾌﾞﾗｰﾄの速さ。\nDepth かﾓｼﾞｭﾚｰｼｮﾝ ﾎｲｰﾙでかかるﾋﾞﾌﾞﾗｰﾄに効きます\n"
           "(ﾋﾞﾌﾞﾗｰﾄのない音色では、これだけでは変わりません)"),
    Offset(PartGroup::Vibrato, &TChannelData::VibDepth, 0x09, "Depth", "Depth"),
    Offset(PartGroup::Vibrato, &TChannelData::VibDelay, 0x0A, "Delay", "Delay",
           "ﾋﾞﾌﾞﾗｰﾄがかかり始めるまでの時間。\nDepth かﾓｼﾞｭﾚｰｼｮﾝ ﾎｲｰﾙでかかるﾋﾞﾌﾞﾗｰﾄに効きます\n"
           "(ﾋﾞﾌﾞﾗｰﾄのない音色では、これだけでは変わりません)"),
    Offset(PartGroup::Filter, &TChannelData::Cutoff, 0x20, "Cutoff Freq", "Cutoff"),
    Offset(PartGroup::Filter, &TChannelData::Resonance, 0x21, "Resonance", "Resonance"),
    Offset(PartGroup::Envelope, &TChannelData::Attack, 0x63, "Attack", "Attack"),
    Offset(PartGroup::Envelope, &TChannelData::Decay, 0x64, "Decay", "Decay"),
    // "Releace" is how the window and existing INI files spell it; a
    // "Release" key is not ours.
    Offset(PartGroup::Envelope, &TChannelData::Release, 0x66, "Releace", "Releace"),
    BankNumber(&TChannelData::Map, "Map", "Map"),
    BankNumber(&TChannelData::Variation, "Variation", "Variation"),
    BankNumber(&TChannelData::Program, "Program Number", "Program"),
    Level(PartGroup::Volume, &TChannelData::Volume, midi::kCcVolume, "Volume", 100),
    Level(PartGroup::Volume, &TChannelData::Expression, midi::kCcExpression, "Expression", 127),
    Level(PartGroup::Effect, &TChannelData::Reverb, midi::kCcReverb, "Reverb", 40),
    Level(PartGroup::Effect, &TChannelData::Chorus, midi::kCcChorus, "Chorus", 0),
}};

// Every number of the record has its row, in record order.
constexpr bool FollowsTheRecord() {
    for (std::size_t index = 0; index < kValueFields.size(); ++index)
        if (kPartParameters[index].field != kValueFields[index])
            return false;
    return kPartParameters.size() == kValueFields.size();
}
static_assert(FollowsTheRecord());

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
