#include "MmlWriter.h"

#include <cstdarg>
#include <cstdio>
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

bool IsNamed(const TChannelData &record) {
    return record.TrackName[0] != '\0';
}

void WriteName(std::ostream &out, const TChannelData &record) {
    out << TrackNameOf(record) << ' ';
}

void WriteSetupLine(std::ostream &out, int channelNumber, const TChannelData &r) {
    WriteName(out, r);
    Print(out, "C%02d ", channelNumber);
    Print(out, "v%-3dE%-3d ", r.Volume, r.Expression);
    Print(out, "H%-3d,%d@%-3d ", r.Variation, r.Map, r.Program);
    Print(out, "y91,%-3d y93,%d\n", r.Reverb, r.Chorus);
}

void WriteVibratoLine(std::ostream &out, int, const TChannelData &r) {
    WriteName(out, r);
    Print(out, "N1,x08,64%+-4d ", r.VibRate);
    Print(out, "N1,x09,64%+-4d ", r.VibDepth);
    Print(out, "N1,x0a,64%+d\n", r.VibDelay);
}

void WriteFilterLine(std::ostream &out, int, const TChannelData &r) {
    WriteName(out, r);
    Print(out, "N1,x20,64%+-4d ", r.Cutoff);
    Print(out, "N1,x21,64%+d\n", r.Resonance);
}

void WriteEnvelopeLine(std::ostream &out, int, const TChannelData &r) {
    WriteName(out, r);
    Print(out, "N1,x63,64%+-4d ", r.Attack);
    Print(out, "N1,x64,64%+-4d ", r.Decay);
    Print(out, "N1,x66,64%+d\n", r.Release);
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
