/*
 * Splits INI text into lines that keep their own line ends, then answers each read and edit by
 * scanning those lines again, with RoleOf sorting each line into header, key or neither. Value and
 * SetValue share that sorting, so a value SetValue writes is the one Value finds. Text joins
 * contents and endings again, so unedited text comes back byte for byte.
 */
#include "files/IniEditor.h"

#include <algorithm>
#include <optional>

namespace {

// Dropped only from the first line (see RoleOf), so a key on the first line of a file with this
// signature is still found.
constexpr std::string_view kUtf8Signature = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";

// Blanks only give an empty view, so " =1" has no key and "[ ]" names the empty section.
std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// ranges::equal also compares lengths, so "Voice" never matches "Voices"; only A-Z are folded, and
// other bytes must match exactly.
bool SameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

std::string_view Significant(std::string_view content, bool firstLine) {
    if (firstLine && content.starts_with(kUtf8Signature))
        content.remove_prefix(kUtf8Signature.size());
    const std::size_t start = content.find_first_not_of(kBlanks);
    return start == std::string_view::npos ? std::string_view{} : content.substr(start);
}

bool IsComment(std::string_view significant) {
    return !significant.empty() && (significant.front() == ';' || significant.front() == '#');
}

// The name of a section header line; none for any other line. A "[" line
// without its "]" is no header and leaves the current section as it is.
std::optional<std::string_view> SectionName(std::string_view significant) {
    if (!significant.starts_with('['))
        return std::nullopt;
    const std::size_t close = significant.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    // "[ Voice ] x" gives "Voice"; text after the "]" is ignored.
    return TrimBlanks(significant.substr(1, close - 1));
}

// The key of a "key=value" line; none for lines that are no key.
std::optional<std::string_view> KeyName(std::string_view significant) {
    // A "[" line without "]" is excluded here too, so it is neither header nor key even when it
    // holds "=".
    if (significant.empty() || IsComment(significant) || significant.starts_with('['))
        return std::nullopt;
    const std::size_t equals = significant.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    const std::string_view key = TrimBlanks(significant.substr(0, equals));
    if (key.empty())
        return std::nullopt;
    return key;
}

// The value of a key line: what follows the first "=", blanks trimmed.
std::string_view ValueOf(std::string_view content) {
    // Called only for key lines, which always hold "=", so find never gives npos here.
    return TrimBlanks(content.substr(content.find('=') + 1));
}

// Keeps the key and its "=" as they were written, spaces included.
std::string WithValue(const std::string &content, std::string_view value) {
    const std::size_t equals = content.find('=');
    // With only blanks after "=", valueStart is npos and min keeps the whole line: "Vol=" becomes
    // "Vol=90", and "Vol =  100" becomes "Vol =  90".
    const std::size_t valueStart = content.find_first_not_of(kBlanks, equals + 1);
    return content.substr(0, std::min(valueStart, content.size())) + std::string(value);
}

} // namespace

IniEditor::IniEditor(std::string_view text) {
    std::size_t start = 0;
    // A final line end makes no empty last line, and empty text gives no lines at all.
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines_.push_back({std::string(text.substr(start)), ""});
            break;
        }
        // "a\r\nb\nc" gives "a" with CR LF, "b" with LF and "c" with no ending.
        const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        const std::size_t endingLength = crlf ? 2 : 1;
        lines_.push_back({std::string(text.substr(start, end - start)),
                          std::string(text.substr(end, endingLength))});
        start = end + endingLength;
    }
    const auto ended =
        std::ranges::find_if(lines_, [](const Line &l) { return !l.ending.empty(); });
    if (ended != lines_.end())
        newline_ = ended->ending;
}

IniEditor::LineRole IniEditor::RoleOf(std::size_t index) const {
    const std::string_view significant = Significant(lines_[index].content, index == 0);
    return {SectionName(significant), KeyName(significant)};
}

std::optional<std::string> IniEditor::Value(std::string_view section, std::string_view key) const {
    bool inSection = false;
    // Every header resets inSection, so keys before the first header or in other sections are
    // skipped, and a later section of the same name is still searched.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const LineRole role = RoleOf(i);
        if (role.section)
            inSection = SameName(*role.section, section);
        else if (inSection && role.key && SameName(*role.key, key))
            return std::string(ValueOf(lines_[i].content));
    }
    return std::nullopt;
}

void IniEditor::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    // Moves only over the first matching header and its key lines, never over comments or blank
    // lines, so a new key lands right after the last key. Example: "[A]\nx=1\n\n[B]\n" with key y
    // gives index 1, so "y=..." goes in at 2.
    std::optional<std::size_t> firstSectionEnd; // where a missing key goes
    bool inFirstSection = false;
    bool inSection = false;
    bool replaced = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const LineRole role = RoleOf(i);
        if (role.section) {
            inSection = SameName(*role.section, section);
            inFirstSection = inSection && !firstSectionEnd;
            if (inFirstSection)
                firstSectionEnd = i;
            continue;
        }
        if (!inSection || !role.key)
            continue;
        if (inFirstSection)
            firstSectionEnd = i;
        // No early return: every occurrence is rewritten, so Value gives the new value whichever
        // one it meets first.
        if (SameName(*role.key, key)) {
            lines_[i].content = WithValue(lines_[i].content, value);
            replaced = true;
        }
    }
    if (replaced)
        return;
    const std::string keyLine = std::string(key) + "=" + std::string(value);
    if (firstSectionEnd) {
        InsertLine(*firstSectionEnd + 1, keyLine);
        return;
    }
    // On empty text this appends "[S]\n" and then "key=value\n".
    InsertLine(lines_.size(), "[" + std::string(section) + "]");
    InsertLine(lines_.size(), keyLine);
}

void IniEditor::InsertLine(std::size_t position, std::string content) {
    // Only the last line can lack an ending, so only an append needs one added; otherwise the new
    // line would join it.
    if (position == lines_.size())
        EndLastLine();
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(position),
                  {std::move(content), newline_});
}

void IniEditor::EndLastLine() {
    if (!lines_.empty() && lines_.back().ending.empty())
        lines_.back().ending = newline_;
}

std::string IniEditor::Text() const {
    std::string text;
    for (const Line &line : lines_)
        text += line.content + line.ending;
    return text;
}
