#!/bin/sh
# The strip that the package build gives CMake: as Debian's own packages are
# stripped, the compiler's .comment (which only names the compiler) goes
# with the symbols.
exec strip --remove-section=.comment "$@"
