#include "ShiftJis.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {
// glibc's SHIFT_JIS maps 0x5C to a yen sign; CP932 keeps the backslash.
constexpr const char *kCodePage = "windows-31j";
} // namespace

QString FromShiftJis(std::string_view bytes) {
    QStringDecoder decoder(kCodePage);
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string ToShiftJis(const QString &text) {
    QStringEncoder encoder(kCodePage);
    const QByteArray bytes = encoder.encode(text);
    return bytes.toStdString();
}
