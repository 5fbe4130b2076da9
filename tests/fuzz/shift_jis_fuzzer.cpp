// Shift-JIS names: text read from a file survives being written back, and a
// track name cut to its 11 bytes never splits a two-byte character.

#include "gs/ChannelData.h"
#include "FuzzSupport.h"
#include "core/ShiftJis.h"

namespace {

// ICU's CP932 gives U+001A (SUB) for bytes that are no CP932 and swaps the
// control codes 0x1A, 0x1C and 0x7F as IBM code pages do; neither can occur
// in a name typed into the window, so only text without them must survive.
bool ReadWithoutLoss(const QString &text) {
    return !text.contains(QChar(0xFFFD)) && !text.contains(QChar(0x1A));
}

bool IsPrintableAscii(std::string_view bytes) {
    for (char c : bytes)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

void RequireTextRoundTrip(std::string_view bytes) {
    const QString text = FromShiftJis(bytes);
    if (IsPrintableAscii(bytes))
        fuzz::Require(text ==
                          QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())),
                      "printable ASCII reads as itself, the backslash and the tilde included");
    if (!ReadWithoutLoss(text))
        return;
    const std::string written = ToShiftJis(text);
    fuzz::Require(FromShiftJis(written) == text,
                  "valid CP932 text reads back the same after writing");
    fuzz::Require(ToShiftJis(FromShiftJis(written)) == written,
                  "written text is written the same again");
}

void RequireTrackNameCut(std::string_view bytes) {
    const std::string_view name = bytes.substr(0, bytes.find('\0'));
    TChannelData record{};
    SetTrackName(record, name);
    const std::string kept = TrackNameOf(record);
    fuzz::Require(name.starts_with(kept), "the stored name is the start of the name");
    fuzz::Require(kept.size() == name.size() || kept.size() >= kTrackNameSize - 2,
                  "a name is cut only where the field is full");
    const QString whole = FromShiftJis(name);
    if (ReadWithoutLoss(whole))
        fuzz::Require(whole.startsWith(FromShiftJis(kept)),
                      "a cut name reads as the start of the name");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view bytes = fuzz::AsText(data, size);
    RequireTextRoundTrip(bytes);
    RequireTrackNameCut(bytes);
    return 0;
}
