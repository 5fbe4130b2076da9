#include "files/MmlWriter.h"

#include "files/FileMessages.h"
#include "gs/PartParameters.h"
#include "midi/MidiConstants.h"
#include "midi/SystemMessages.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace {

constexpr const char *kHeader = "/* Written by Sonvara */\n\n";

// The widths of the original text are kept exactly, so the output is built
// with printf-style formats; a number wider than its field is written whole.
[[gnu::format(printf, 2, 3)]] void Print(std::ostream &out, const char *format, ...) {
    char buffer[128];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length > 0)
        out.write(buffer, length);
}

// The numbers are held to what the Standard MIDI File export can carry, so
// that both exports set the module up the same way: MML2MID stops at "H-1"
// and counts every later program from a shifted base after "@-1".
int Data(int value) {
    return midi::DataByte(value);
}
int Offset(int offset) {
    return std::clamp(offset, kOffsetMin, kOffsetMax);
}

bool IsNamed(const TChannelData &record) {
    return record.TrackName[0] != '\0';
}

void WriteName(std::ostream &out, const TChannelData &record) {
    out << TrackNameOf(record) << ' ';
}

// Volume, expression and the bank have commands of their own; the effects
// are sent as controllers, "y<number>,<value>".
void WriteSetupLine(std::ostream &out, int channelNumber, const TChannelData &r) {
    WriteName(out, r);
    Print(out, "C%02d ", channelNumber);
    Print(out, "v%-3dE%-3d ", Data(r.Volume), Data(r.Expression));
    Print(out, "H%-3d,%d@%-3d ", Data(r.Variation), Data(r.Map), Data(r.Program));
    const std::vector<const PartParameter *> effects = ParametersOf(PartGroup::Effect);
    for (const PartParameter *row : effects) {
        const char *format = row == effects.back() ? "y%d,%d\n" : "y%d,%-3d ";
        Print(out, format, row->number, Data(r.*row->field));
    }
}

// One line of a group's NRPN offsets, "N<msb>,x<lsb>,64<offset>" for each
// row; every offset but the last is padded to four places.
void WriteNrpnLine(std::ostream &out, const std::vector<const PartParameter *> &rows,
                   const TChannelData &r) {
    WriteName(out, r);
    for (const PartParameter *row : rows) {
        const char *format = row == rows.back() ? "N%d,x%02x,%d%+d\n" : "N%d,x%02x,%d%+-4d ";
        Print(out, format, kNrpnMsb, static_cast<unsigned>(row->number), kNrpnOffset,
              Offset(r.*row->field));
    }
}

// The groups of the NRPN rows, in table order, each with its rows.
std::vector<std::vector<const PartParameter *>> NrpnRowsByGroup() {
    std::vector<std::vector<const PartParameter *>> groups;
    for (const PartParameter *row : ParametersCarriedBy(Carrier::Nrpn)) {
        if (groups.empty() || groups.back().front()->group != row->group)
            groups.emplace_back();
        groups.back().push_back(row);
    }
    return groups;
}

// The comment that opens the block of a group's NRPN lines.
const char *BlockTitle(PartGroup group) {
    switch (group) {
    case PartGroup::Vibrato:
        return "\n/*   Vibrato   */\n";
    case PartGroup::Filter:
        return "\n/*   Filter\t*/\n";
    case PartGroup::Envelope:
        return "\n/*   Envelope  */\n";
    case PartGroup::Program:
    case PartGroup::Volume:
    case PartGroup::Effect:
    case PartGroup::Part:
        break;
    }
    // These groups are on the set-up line; should one gain an NRPN, its block
    // is still set apart by an empty line.
    return "\n";
}

constexpr const char *kPartBlockTitle = "\n/*   Part\t*/\n";

// A part setting in the dialect's raw forms: controllers as the set-up line
// writes the effects ("y<number>,<value>"), an RPN as its controllers with
// the cancel after it, and a GS data set as the exclusive "X" with every
// byte of the message in the hex notation of the NRPN lines.
void WritePartSetting(std::ostream &out, int channel, const PartParameter &row, int value) {
    switch (row.carrier) {
    case Carrier::Controller:
        Print(out, "y%d,%d", row.number, Data(value));
        break;
    case Carrier::Rpn: {
        const RpnDataBytes data = RpnData(row, value);
        Print(out, "y%d,0 y%d,%d y%d,%d", midi::kCcRpnMsb, midi::kCcRpnLsb, row.number,
              midi::kCcDataEntry, data.msb);
        if (data.lsb >= 0)
            Print(out, " y%d,%d", midi::kCcDataEntryLsb, data.lsb);
        Print(out, " y%d,%d y%d,%d", midi::kCcRpnMsb, midi::kRpnNull, midi::kCcRpnLsb,
              midi::kRpnNull);
        break;
    }
    case Carrier::GsSysEx: {
        const sysex::GsDataSetMessage message =
            sysex::GsDataSet(sysex::GsPartAddress(channel, static_cast<std::uint8_t>(row.number)),
                             static_cast<std::uint8_t>(GsPartData(row, value)));
        out << 'X';
        for (std::size_t at = 0; at < message.size(); ++at)
            Print(out, at == 0 ? "x%02X" : ",x%02X", static_cast<unsigned>(message[at]));
        break;
    }
    case Carrier::Nrpn:
    case Carrier::Bank:
        break;
    }
}

// The numbers 1..16 of the channels that are written.
std::vector<int> NamedChannelNumbers(const ChannelBank &channels) {
    std::vector<int> numbers;
    for (int index = 0; index < kChannelCount; ++index) {
        if (IsNamed(channels[index]))
            numbers.push_back(index + 1);
    }
    return numbers;
}

} // namespace

void WriteMml(std::ostream &out, const ChannelBank &channels) {
    const std::vector<int> named = NamedChannelNumbers(channels);
    out << kHeader;
    for (int number : named)
        WriteSetupLine(out, number, channels[number - 1]);
    for (const std::vector<const PartParameter *> &rows : NrpnRowsByGroup()) {
        out << BlockTitle(rows.front()->group);
        for (int number : named)
            WriteNrpnLine(out, rows, channels[number - 1]);
    }
    // The part settings follow only where one is off its default, so that
    // the text of a set-up without them is what it always was.
    bool titled = false;
    for (int number : named) {
        const TChannelData &record = channels[number - 1];
        const std::vector<const PartParameter *> rows = PartSettingsOffDefault(record, number - 1);
        if (rows.empty())
            continue;
        if (!std::exchange(titled, true))
            out << kPartBlockTitle;
        WriteName(out, record);
        for (const PartParameter *row : rows) {
            WritePartSetting(out, number - 1, *row, record.*row->field);
            if (ChoosesProgramKind(*row))
                Print(out, " H%d,%d@%d", Data(record.Variation), Data(record.Map),
                      Data(record.Program));
            out << (row == rows.back() ? '\n' : ' ');
        }
    }
}

namespace {

bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
constexpr char kMainTrack = '0';

// The track that a name stands for, as digit and letter ("0A" for A); none
// when the compiler would not read the name as exactly one track.
std::optional<std::string> TrackOf(const std::string &name) {
    if (name.size() == 1 && IsUpper(name[0]))
        return std::string{kMainTrack, name[0]};
    if (name.size() == 2 && IsDigit(name[0]) && IsUpper(name[1]))
        return name;
    return std::nullopt;
}

std::string ChannelList(const std::vector<int> &channels) {
    std::string list;
    for (int channel : channels)
        list += (list.empty() ? "" : ", ") + std::to_string(channel);
    return list;
}

std::string WithChannels(std::string_view message, const std::vector<int> &channels) {
    std::string text(message);
    text.replace(text.find("%s"), 2, ChannelList(channels));
    return text;
}

} // namespace

MmlTrackNameProblems FindMmlTrackNameProblems(const ChannelBank &channels) {
    MmlTrackNameProblems problems;
    std::map<std::string, std::vector<int>> channelsOfTrack;
    std::vector<std::string> tracksInOrder;
    for (int channel : NamedChannelNumbers(channels)) {
        const std::optional<std::string> track = TrackOf(TrackNameOf(channels[channel - 1]));
        const bool subTrackFirst = track && (*track)[0] != kMainTrack &&
                                   !channelsOfTrack.contains(std::string{kMainTrack, (*track)[1]});
        if (!track || subTrackFirst) {
            problems.unreadable.push_back(channel);
            continue;
        }
        if (!channelsOfTrack.contains(*track))
            tracksInOrder.push_back(*track);
        channelsOfTrack[*track].push_back(channel);
    }
    for (const std::string &track : tracksInOrder)
        if (channelsOfTrack[track].size() > 1)
            problems.shared.push_back(channelsOfTrack[track]);
    return problems;
}

std::string MmlTrackNameWarning(const MmlTrackNameProblems &problems) {
    std::vector<std::string> lines;
    if (!problems.unreadable.empty())
        lines.push_back(WithChannels(kMmlUnreadableNamesMessage, problems.unreadable));
    for (const std::vector<int> &shared : problems.shared)
        lines.push_back(WithChannels(kMmlSharedNamesMessage, shared));
    std::string text;
    for (const std::string &line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}
