#pragma once
// File names as the file system holds them: bytes, which the window keeps
// from the directory or the command line to open() unchanged. Qt's own
// conversion reads bytes that are not UTF-8 as replacement characters, so
// such a name, once a QString, no longer leads to its file.

#include <QString>

#include <string>
#include <string_view>

// The name shown for a file name's bytes: UTF-8 here, but Shift-JIS in
// files copied from Windows. Bytes that are no valid UTF-8 are read as
// Shift-JIS.
QString FromFileName(std::string_view bytes);

// The bytes of a name the user typed or a dialog returned.
std::string FileNameBytes(const QString &name);

// The file a name chosen in a dialog stands for. Qt lists no file whose name
// is not UTF-8, so a Shift-JIS name copied from Windows can only be typed:
// when nothing has the UTF-8 name but a file has the Shift-JIS bytes of its
// last part, that file is meant.
std::string FileNameOnDisk(const QString &name);
