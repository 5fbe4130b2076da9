# CHANGELOG.md as the package's changelog, run with
#   cmake -DSOURCE_DIR=... -DWORK=... -P changelog_test.cmake
# An entry becomes one of debian/changelog's form, whatever its items hold,
# with its day of the week right (lintian checks only the newest entry of
# the real file, and only when a release is packaged); an entry that is not
# written as CHANGELOG.md says stops the build with its reason.
include(${SOURCE_DIR}/packaging/Changelog.cmake)

function(expect_equal what actual expected)
  if(NOT actual STREQUAL expected)
    message(SEND_ERROR "${what}:\n${actual}\nexpected:\n${expected}")
  endif()
endfunction()

# Items with the characters that CMake's lists and regular expressions treat
# specially; days in January and February, whose weekday counts from the
# year before, and a leap day.
file(WRITE ${WORK}/CHANGELOG.md "# Changes\n\nWhat a release adds, as `## 1.0 (2000-01-01)`.\n\n"
  "## 2.0 (2024-02-29)\n\n- Lists; [brackets] and \\\\ stay\n  as they are.\n\n- A second item\n\n"
  "## 1.0 (2000-01-01)\n\n- First\n")
sonvara_read_changelog(${WORK}/CHANGELOG.md sonvara "A B <a@b.example>")
expect_equal("versions" "${SONVARA_RELEASE_VERSIONS}" "2.0;1.0")
expect_equal("dates" "${SONVARA_RELEASE_DATES}" "2024-02-29;2000-01-01")
string(CONCAT debian
  "sonvara (2.0) unstable; urgency=medium\n\n"
  "  * Lists; [brackets] and \\\\ stay\n    as they are.\n  * A second item\n\n"
  " -- A B <a@b.example>  Thu, 29 Feb 2024 00:00:00 +0000\n\n"
  "sonvara (1.0) unstable; urgency=medium\n\n  * First\n\n"
  " -- A B <a@b.example>  Sat, 01 Jan 2000 00:00:00 +0000\n")
expect_equal("Debian's changelog" "${SONVARA_DEBIAN_CHANGELOG}" "${debian}")

# Each wrongly written file, and what the build says about it.
set(refusals
  "no entry|# Changes\n\nNothing yet.\n|has no entry"
  "date without its zeros|## 1.0 (2000-1-1)\n\n- First\n|is no heading"
  "no date|## 1.0\n\n- First\n|is no heading"
  "a paragraph in an entry|## 1.0 (2000-01-01)\n\nFirst of all.\n|neither an item"
  "an empty entry|## 1.1 (2000-02-01)\n\n## 1.0 (2000-01-01)\n\n- First\n|neither an item")
foreach(refusal IN LISTS refusals)
  string(REPLACE "|" ";" parts "${refusal}")
  list(GET parts 0 what)
  list(GET parts 1 text)
  list(GET parts 2 reason)
  string(REPLACE "\\n" "\n" text "${text}")
  file(WRITE ${WORK}/refused.md "# Changes\n\n${text}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DFILE=${WORK}/refused.md
            -DCHANGELOG_SCRIPT=${SOURCE_DIR}/packaging/Changelog.cmake
            -P ${CMAKE_CURRENT_LIST_DIR}/read_changelog.cmake
    RESULT_VARIABLE status ERROR_VARIABLE said)
  # CMake wraps its messages wherever a line fills up.
  string(REGEX REPLACE "[ \n]+" " " said "${said}")
  if(status EQUAL 0 OR NOT said MATCHES "${reason}")
    message(SEND_ERROR "${what}: the build went on or said:\n${said}")
  endif()
endforeach()
