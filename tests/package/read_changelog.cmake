# Reads one changelog in a process of its own, as the build does, for
# changelog_test.cmake to see it refused.
include(${CHANGELOG_SCRIPT})
sonvara_read_changelog(${FILE} sonvara "A B <a@b.example>")
