#pragma once
// INI text read and edited with one set of rules, so that a value that has
// been set is the value that is read back, whatever else the text holds.
// Editing keeps every other byte as it was, as the Windows profile functions
// do: comments, blank lines, foreign sections and keys, the order of lines
// and the file's line ends.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A line ends at CR LF, LF or a lone CR; every other byte, NUL included, is
// part of its line. On a line, leading blanks are skipped; ";" and "#" start
// a comment; "[name]" opens a section and anything after the "]" is ignored;
// a "[" line without its "]" is no header and leaves the section as it was;
// "key=value" is a key of the current section, with blanks around the key
// and the value trimmed. Names match without regard to ASCII case. Keys
// before the first header belong to no section.
class IniEditor {
  public:
    explicit IniEditor(std::string_view text);

    // The first value of the key in any section of that name, in text order.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;

    // Replaces the value of every occurrence of the key in every section of
    // that name, so that Value gives the new one. A missing key is added
    // after the last key of the first such section; a missing section is
    // added at the end of the text.
    void SetValue(std::string_view section, std::string_view key, std::string_view value);

    std::string Text() const;

  private:
    struct Line {
        std::string content;
        std::string ending; // "\n", "\r\n", "\r", or empty for an unended last line
    };

    // What one line is to the reader: a section header, a key, or neither.
    struct LineRole {
        std::optional<std::string_view> section;
        std::optional<std::string_view> key;
    };
    LineRole RoleOf(std::size_t index) const;

    void InsertLine(std::size_t position, std::string content);
    void EndLastLine();

    std::vector<Line> lines_;
    std::string newline_ = "\n";
};
