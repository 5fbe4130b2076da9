#pragma once
// Errors that end the running handler and reach the one place that shows them
// (a stop-icon box titled "Sonvara", the message followed by a period).
// Every message is UTF-8.

#include <stdexcept>
#include <string>

class AppError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Text in an edit that is not an integer.
class EConvertError : public AppError {
  public:
    using AppError::AppError;
};

// A file that a loader could not open.
class EFOpenError : public AppError {
  public:
    using AppError::AppError;
};

// A channel INI file that could not be written.
class EIniWriteError : public AppError {
  public:
    using AppError::AppError;
};

std::string ConvertErrorText(const std::string &text);   // "'%s' は整数ではありません"
std::string FileOpenErrorText(const std::string &path);  // "ﾌｧｲﾙ %s は開けません"
std::string IniWriteErrorText(const std::string &path);  // "%s に書き込めません"
