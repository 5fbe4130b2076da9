/*
 * Runs the convert command on the arguments after argv[0] and returns its status.
 */
#include "song/ConvertCommand.h"
#include "files/SafeFileWriter.h"

#include <iostream>

int main(int argc, char *argv[]) {
    IgnoreFileSizeSignal();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return RunConvert(arguments, std::cout, std::cerr);
}
