#pragma once
// Sets key values in INI text while every other byte stays as it was, as the
// Windows profile functions do: comments, blank lines, foreign sections and
// keys, the order of lines and the file's line ends are all kept.

#include <string>
#include <string_view>
#include <vector>

// Sections and keys are recognised as SimpleIni reads them: leading blanks
// are skipped, ";" and "#" start a comment line, "[name]" opens a section,
// "key=value" is a key, and names match without regard to ASCII case.
class IniEditor {
  public:
    explicit IniEditor(std::string_view text);

    // Replaces the value of every occurrence of the key in every section of
    // that name, so that any reader sees the new value. A missing key is
    // added after the last key of the first such section; a missing section
    // is added at the end of the text.
    void SetValue(std::string_view section, std::string_view key, std::string_view value);

    std::string Text() const;

  private:
    struct Line {
        std::string content;
        std::string ending; // "\n", "\r\n", "\r", or empty for an unended last line
    };

    void InsertLine(std::size_t position, std::string content);
    void EndLastLine();

    std::vector<Line> lines_;
    std::string newline_ = "\n";
};
