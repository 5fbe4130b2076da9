/*
 * Builds the Japanese messages that the errors of AppErrors.h carry, with the text or path put in.
 */
#include "core/AppErrors.h"

std::string ConvertErrorText(const std::string &text) {
    return "'" + text + "' は整数ではありません";
}

std::string FileOpenErrorText(const std::string &path) {
    return "ﾌｧｲﾙ " + path + " は開けません";
}

std::string IniWriteErrorText(const std::string &path) { return path + " に書き込めません"; }
