#include "ui/form/FileNames.h"

#include "core/ShiftJis.h"

#include <QFile>
#include <QStringDecoder>

QString FromFileName(std::string_view bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text =
        utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return utf8.hasError() ? FromShiftJis(bytes) : text;
}

std::string FileNameBytes(const QString &name) {
    return QFile::encodeName(name).toStdString();
}
