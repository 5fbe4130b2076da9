#include "files/MmlWriter.h"

#include "files/FileMessages.h"
#include "gs/PartParameters.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

namespace {

constexpr const char *kHeader = "/* Written by Sonvara */\n\n";
constexpr const char *kVibratoTitle = "\n/*   Vibrato   */\n";
constexpr const char *kFilterTitle = "\n/*   Filter\t*/\n";
constexpr const char *kEnvelopeTitle = "\n/*   Envelope  */\n";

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
constexpr int kDataMax = 127;
int Data(int value) {
    return std::clamp(value, 0, kDataMax);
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

void WriteSetupLine(std::ostream &out, int channelNumber, const TChannelData &r) {
    WriteName(out, r);
    Print(out, "C%02d ", channelNumber);
    Print(out, "v%-3dE%-3d ", Data(r.Volume), Data(r.Expression));
    Print(out, "H%-3d,%d@%-3d ", Data(r.Variation), Data(r.Map), Data(r.Program));
    Print(out, "y91,%-3d y93,%d\n", Data(r.Reverb), Data(r.Chorus));
}

void WriteVibratoLine(std::ostream &out, int, const TChannelData &r) {
    WriteName(out, r);
    Print(out, "N1,x08,64%+-4d ", Offset(r.VibRate));
    Print(out, "N1,x09,64%+-4d ", Offset(r.VibDepth));
    Print(out, "N1,x0a,64%+d\n", Offset(r.VibDelay));
}

void WriteFilterLine(std::ostream &out, int, const TChannelData &r) {
    WriteName(out, r);
    Print(out, "N1,x20,64%+-4d ", Offset(r.Cutoff));
    Print(out, "N1,x21,64%+d\n", Offset(r.Resonance));
}

void WriteEnvelopeLine(std::ostream &out, int, const TChannelData &r) {
    WriteName(out, r);
    Print(out, "N1,x63,64%+-4d ", Offset(r.Attack));
    Print(out, "N1,x64,64%+-4d ", Offset(r.Decay));
    Print(out, "N1,x66,64%+d\n", Offset(r.Release));
}

using LineWriter = void (*)(std::ostream &, int, const TChannelData &);

void WriteBlock(std::ostream &out, const ChannelBank &channels, LineWriter writeLine) {
    for (int index = 0; index < kChannelCount; ++index) {
        if (IsNamed(channels[index]))
            writeLine(out, index + 1, channels[index]);
    }
}

} // namespace

void WriteMml(std::ostream &out, const ChannelBank &channels) {
    out << kHeader;
    WriteBlock(out, channels, WriteSetupLine);
    out << kVibratoTitle;
    WriteBlock(out, channels, WriteVibratoLine);
    out << kFilterTitle;
    WriteBlock(out, channels, WriteFilterLine);
    out << kEnvelopeTitle;
    WriteBlock(out, channels, WriteEnvelopeLine);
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
    for (int index = 0; index < kChannelCount; ++index) {
        if (!IsNamed(channels[index]))
            continue;
        const int channel = index + 1;
        const std::optional<std::string> track = TrackOf(TrackNameOf(channels[index]));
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
