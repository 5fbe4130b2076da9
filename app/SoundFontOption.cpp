/*
 * Pulls the soundfont option out of the command line. TakeSoundFontOption separates it from the
 * other arguments and notes any problem. SoundFontFromArguments feeds it main's arguments and
 * reports a problem to a stream.
 */
#include "SoundFontOption.h"

#include <string_view>

namespace {
constexpr std::string_view kOption = "--soundfont";
} // namespace

SoundFontOption TakeSoundFontOption(const std::vector<std::string> &arguments) {
    SoundFontOption option;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string_view argument = arguments[index];
        if (argument == kOption) {
            if (index + 1 == arguments.size()) {
                option.problem = "--soundfont needs a FILE";
                break;
            }
            option.path = arguments[++index];
        } else if (argument.starts_with(kOption) && argument[kOption.size()] == '=') {
            option.path = argument.substr(kOption.size() + 1);
        } else {
            option.rest.push_back(arguments[index]);
            continue;
        }
        // Problem is never cleared, so a later good option keeps an earlier problem.
        if (option.path.empty())
            option.problem = "--soundfont needs a FILE";
    }
    return option;
}

std::string SoundFontFromArguments(int argc, const char *const *argv, std::ostream &err) {
    // Skips argv[0] when there is one; argc 0 gives no arguments.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const SoundFontOption option = TakeSoundFontOption(arguments);
    if (!option.problem.empty())
        err << "sonvara: " << option.problem << "; playing the default soundfont.\n";
    return option.path;
}
