#pragma once
// Every text the program reads from or writes to its files is Shift-JIS in the
// Windows form (CP932); the window works in QString.

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

QString FromShiftJis(std::string_view bytes);
std::string ToShiftJis(const QString &text);

// The text without the characters that Shift-JIS (CP932) cannot hold: those
// with no code there, or whose code reads back as another character.
QString HeldInShiftJis(const QString &text);

// A name from a file or the system shown as a menu caption: "&" would
// otherwise mark an access key and vanish.
inline QString PlainCaption(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

// Local file names and messages are UTF-8 in the core.
inline std::string ToUtf8(const QString &text) { return text.toStdString(); }
inline QString FromUtf8(const std::string &text) { return QString::fromStdString(text); }
