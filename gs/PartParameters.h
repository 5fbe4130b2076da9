#pragma once
// The GS part as the editor sets it up: one row for each number of a channel
// record, in record order. A row says what the window
// calls the value, where the channel INI file keeps it, how it reaches the
// module, its range and its default. The window's controls, the transmitted
// messages, the INI files and both exports all read this table, so a new
// part parameter is one row here and one control in the window.

#include "gs/Banks.h"
#include "gs/ChannelData.h"
#include "midi/MidiConstants.h"

#include <array>
#include <span>
#include <vector>

// The groups in the order the record, the INI files and the exports keep.
enum class PartGroup { Vibrato, Filter, Envelope, Program, Volume, Effect, Part };

// How a value reaches the module.
enum class Carrier {
    Nrpn,       // NRPN <kNrpnMsb> <number>, the offset plus 64 as data entry
    Controller, // controller <number> with the value
    Bank,       // the bank and program, sent together by TransmitBankAndProgram
    Rpn,        // RPN 00 <number>, data entry as the row's form packs it, then 7F 7F
    GsSysEx     // a GS data set to the part's address 40 1x <number>
};

// How a value becomes the data of its message (see RpnData and GsPartData).
enum class DataForm {
    Plain,    // the value itself
    Centred,  // 40H plus a signed value
    Cents14   // -100..+100 cents over the 14 bits of data entry MSB and LSB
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
    DataForm form = DataForm::Plain;
    // What the control shows for 0 instead of the number, where 0 means
    // something else than a little of the value.
    const char *zeroText = nullptr;
    // A setting of a few named states: the name of each value from the
    // minimum up, which the window offers as a list instead of a number.
    std::span<const char *const> choices{};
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
// A part setting the settings file has no room for; it starts where a GS
// Reset leaves the module, which is the record's own default.
constexpr PartParameter PartSetting(ValueField field, Carrier carrier, int number,
                                    const char *caption, const char *iniKey, int minimum,
                                    int maximum, DataForm form = DataForm::Plain,
                                    const char *hint = nullptr) {
    return {PartGroup::Part, caption,      iniKey, field, carrier, number, minimum, maximum,
            TChannelData{}.*field, hint, form};
}
constexpr PartParameter WithZeroText(PartParameter parameter, const char *text) {
    parameter.zeroText = text;
    return parameter;
}
constexpr PartParameter WithChoices(PartParameter parameter, std::span<const char *const> names) {
    parameter.choices = names;
    return parameter;
}
// The bank and program numbers, 0 to 127.
constexpr PartParameter BankNumber(ValueField field, const char *caption, const char *iniKey) {
    return {PartGroup::Program, caption, iniKey, field, Carrier::Bank, 0, 0, kLevelMax, 0};
}

inline constexpr int kPanRandom = 0; // GS plays each note at a random place
inline constexpr int kRpnBendRange = 0x00;
inline constexpr int kRpnFineTune = 0x01;
inline constexpr int kRpnCoarseTune = 0x02;
inline constexpr int kSemitoneReach = 24;
inline constexpr int kCentReach = 100;
inline constexpr std::array<const char *, 3> kRhythmPartChoices{"ﾉｰﾏﾙ", "ﾄﾞﾗﾑ1", "ﾄﾞﾗﾑ2"};

inline constexpr std::array<PartParameter, 23> kPartParameters{{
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
    WithZeroText(PartSetting(&TChannelData::Pan, Carrier::Controller, midi::kCcPan, "ﾊﾟﾝ", "Pan",
                             0, kLevelMax, DataForm::Plain,
                             "64 が中央。0 (RND) は音ごとにﾗﾝﾀﾞﾑな位置"),
                 "RND"),
    PartSetting(&TChannelData::BendRange, Carrier::Rpn, kRpnBendRange, "ﾍﾞﾝﾄﾞ幅", "BendRange", 0,
                kSemitoneReach, DataForm::Plain, "ﾋﾟｯﾁﾍﾞﾝﾄﾞの幅 (半音)"),
    PartSetting(&TChannelData::CoarseTune, Carrier::Rpn, kRpnCoarseTune, "ｺｰｽﾁｭｰﾝ", "CoarseTune",
                -kSemitoneReach, kSemitoneReach, DataForm::Centred, "半音単位のﾁｭｰﾆﾝｸﾞ"),
    PartSetting(&TChannelData::FineTune, Carrier::Rpn, kRpnFineTune, "ﾌｧｲﾝﾁｭｰﾝ", "FineTune",
                -kCentReach, kCentReach, DataForm::Cents14, "ｾﾝﾄ単位のﾁｭｰﾆﾝｸﾞ"),
    PartSetting(&TChannelData::KeyShift, Carrier::GsSysEx, 0x16, "ｷｰｼﾌﾄ", "KeyShift",
                -kSemitoneReach, kSemitoneReach, DataForm::Centred, "ﾊﾟｰﾄのｷｰｼﾌﾄ (半音)"),
    PartSetting(&TChannelData::VelocityDepth, Carrier::GsSysEx, 0x1A, "ﾍﾞﾛｼﾃｨ深さ",
                "VelocityDepth", 0, kLevelMax, DataForm::Plain,
                "ﾍﾞﾛｼﾃｨが音量に効く深さ (64 で音色どおり)"),
    PartSetting(&TChannelData::VelocityOffset, Carrier::GsSysEx, 0x1B, "ﾍﾞﾛｼﾃｨｵﾌｾｯﾄ",
                "VelocityOffset", 0, kLevelMax, DataForm::Plain,
                "ﾍﾞﾛｼﾃｨに足す量 (64 で足さない)"),
    WithChoices(PartSetting(&TChannelData::RhythmPart, Carrier::GsSysEx, 0x15, "ﾘｽﾞﾑﾊﾟｰﾄ",
                            "RhythmPart", kRhythmNormal, kRhythmDrumMap2, DataForm::Plain,
                            "ﾄﾞﾗﾑ1・ﾄﾞﾗﾑ2 ではﾌﾟﾛｸﾞﾗﾑがﾄﾞﾗﾑｾｯﾄになります\n"
                            "(ﾁｬﾝﾈﾙ10 はﾄﾞﾗﾑ1、ほかはﾉｰﾏﾙから始まります)"),
                kRhythmPartChoices),
}};

// Whether a row decides if the part's program is an instrument or a drum
// set: it reaches the module before the bank and program, which are sent
// again after it wherever it comes later.
constexpr bool ChoosesProgramKind(const PartParameter &parameter) {
    return parameter.field == &TChannelData::RhythmPart;
}

// A part setting's default on `channel`: where a GS Reset leaves that part.
// Only the rhythm assignment differs from one part to another.
constexpr int DefaultOn(const PartParameter &parameter, int channel) {
    return parameter.field == &TChannelData::RhythmPart ? ResetRhythmPart(channel)
                                                        : parameter.defaultValue;
}

// Every number of the record has its row, in record order, and the part
// settings beyond the settings file are exactly the rows of the part group.
constexpr bool FollowsTheRecord() {
    for (std::size_t index = 0; index < kAllValueFields.size(); ++index)
        if (kPartParameters[index].field != kAllValueFields[index] ||
            (index >= kValueFields.size()) != (kPartParameters[index].group == PartGroup::Part))
            return false;
    return kPartParameters.size() == kAllValueFields.size();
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
    case PartGroup::Part:
        return "Part";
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

// The part settings that `channel`'s record holds off their defaults, in
// table order: what the settings file would lose, and what the exports add.
std::vector<const PartParameter *> PartSettingsOffDefault(const TChannelData &record, int channel);

// The data entry of an RPN row: MSB and, for a 14-bit form, LSB. Values out of
// the row's range are held to its nearer end.
struct RpnDataBytes {
    int msb;
    int lsb; // -1: the row sends no LSB
};
RpnDataBytes RpnData(const PartParameter &parameter, int value);

// The one data byte of a GS part data set.
int GsPartData(const PartParameter &parameter, int value);

// What a module makes of such data when a song sends it: the inverses of
// RpnData (an LSB of -1 for one the song has not sent) and GsPartData, held
// to the row's range.
int ValueOfRpnData(const PartParameter &parameter, int msb, int lsb);
int ValueOfGsPartData(const PartParameter &parameter, int data);

// The part setting row that an RPN or a GS part address carries, or null.
const PartParameter *PartSettingCarriedBy(Carrier carrier, int number);
