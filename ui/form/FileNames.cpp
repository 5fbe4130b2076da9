/*
 * Converts file names between the bytes on disk and the text shown, decoding UTF-8 first and
 * falling back to Shift-JIS, and maps a dialog's name back to bytes that exist.
 */
#include "ui/form/FileNames.h"

#include "core/ShiftJis.h"

#include <QFile>
#include <QStringDecoder>

#include <sys/stat.h>

QString FromFileName(std::string_view bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text =
        utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return utf8.hasError() ? FromShiftJis(bytes) : text;
}

std::string FileNameBytes(const QString &name) {
    return QFile::encodeName(name).toStdString();
}

std::string FileNameOnDisk(const QString &name) {
    const std::string bytes = FileNameBytes(name);
    struct stat info {};
    // lstat also finds a dangling symbolic link by its own name.
    if (::lstat(bytes.c_str(), &info) == 0)
        return bytes;
    // With no slash, lastIndexOf gives -1, so the folder part is empty and the whole name is
    // recoded.
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const std::string shiftJis =
        FileNameBytes(name.left(slash + 1)) + ToShiftJis(name.mid(slash + 1));
    return ::lstat(shiftJis.c_str(), &info) == 0 ? shiftJis : bytes;
}
