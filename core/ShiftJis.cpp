#include "core/ShiftJis.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {
// glibc's SHIFT_JIS maps 0x5C to a yen sign; CP932 keeps the backslash.
constexpr const char *kCodePage = "windows-31j";
} // namespace

QString FromShiftJis(std::string_view bytes) {
    // Opening the code page costs five times the decoding of a name, and the
    // name lists are decoded a line at a time. Each text starts afresh, so a
    // line cut inside a character leaves nothing behind for the next.
    thread_local QStringDecoder decoder(kCodePage);
    decoder.resetState();
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string ToShiftJis(const QString &text) {
    QStringEncoder encoder(kCodePage);
    const QByteArray bytes = encoder.encode(text);
    return bytes.toStdString();
}

namespace {
bool HoldsInShiftJis(const QString &character) {
    QStringEncoder encoder(kCodePage);
    const QByteArray bytes = encoder.encode(character);
    return !encoder.hasError() && FromShiftJis(bytes.toStdString()) == character;
}
} // namespace

QString HeldInShiftJis(const QString &text) {
    QString held;
    for (qsizetype pos = 0; pos < text.size();) {
        // A character beyond the first plane takes two code units.
        const qsizetype width = text.at(pos).isHighSurrogate() && pos + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(pos, width);
        if (HoldsInShiftJis(character))
            held += character;
        pos += width;
    }
    return held;
}
