# Reads CHANGELOG.md (its first paragraphs say how an entry is written) into
#   SONVARA_RELEASE_VERSIONS, SONVARA_RELEASE_DATES  newest first, dates as
#                                                    YYYY-MM-DD
#   SONVARA_DEBIAN_CHANGELOG                         the same entries in the
#                                                    form of debian/changelog
# Debian's tools read a native package's changelog in their own form, so the
# package's copy is made from the project's rather than kept beside it.
function(sonvara_read_changelog file package maintainer)
  file(READ "${file}" text)
  string(FIND "${text}" "\n## " start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${file} has no entry headed \"## VERSION (YYYY-MM-DD)\"")
  endif()
  math(EXPR start "${start} + 1")
  string(SUBSTRING "${text}" ${start} -1 rest)

  set(versions)
  set(dates)
  set(debian "")
  while(NOT rest STREQUAL "")
    # An entry runs up to the next heading; the search starts past the "#"
    # of its own.
    string(SUBSTRING "${rest}" 1 -1 tail)
    string(FIND "${tail}" "\n## " next)
    if(next EQUAL -1)
      set(entry "${rest}")
      set(rest "")
    else()
      math(EXPR cut "${next} + 2")
      string(SUBSTRING "${rest}" 0 ${cut} entry)
      string(SUBSTRING "${rest}" ${cut} -1 rest)
    endif()
    if(NOT entry MATCHES "^## ([0-9][0-9.]*) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)\n(.*)$")
      string(REGEX MATCH "^[^\n]*" heading "${entry}")
      message(FATAL_ERROR "${file}: \"${heading}\" is no heading \"## VERSION (YYYY-MM-DD)\"")
    endif()
    set(version ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_2})
    set(month ${CMAKE_MATCH_3})
    set(day ${CMAKE_MATCH_4})
    set(body "${CMAKE_MATCH_5}")
    list(APPEND versions ${version})
    list(APPEND dates ${year}-${month}-${day})

    # Items become "  * ", their continuations move along with them, and the
    # blank lines between items go.
    string(REGEX REPLACE "\n\n+" "\n" body "\n${body}")
    string(REGEX REPLACE "\n+$" "" body "${body}")
    string(REPLACE "\n  " "\n    " body "${body}")
    string(REPLACE "\n- " "\n  * " body "${body}")
    if(body STREQUAL "" OR body MATCHES "\n[^ ]" OR body MATCHES "\n [^ ]")
      message(FATAL_ERROR "${file}: the entry of ${version} holds a line that is neither an item "
                          "(\"- \") nor its continuation (two spaces)")
    endif()
    sonvara_rfc2822_date(${year} ${month} ${day} stamp)
    string(APPEND debian "${package} (${version}) unstable; urgency=medium\n"
                         "${body}\n\n -- ${maintainer}  ${stamp}\n\n")
  endwhile()
  string(REGEX REPLACE "\n\n$" "\n" debian "${debian}")

  set(SONVARA_RELEASE_VERSIONS ${versions} PARENT_SCOPE)
  set(SONVARA_RELEASE_DATES ${dates} PARENT_SCOPE)
  set(SONVARA_DEBIAN_CHANGELOG "${debian}" PARENT_SCOPE)
endfunction()

# Midnight UTC of a day as Debian's changelog dates it ("Sat, 12 Dec 2026
# 00:00:00 +0000"); the day of the week by Sakamoto's method.
function(sonvara_rfc2822_date year month day out)
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  # Leading zeros would make math() read octal.
  string(REGEX REPLACE "^0" "" m "${month}")
  string(REGEX REPLACE "^0" "" d "${day}")
  set(y ${year})
  if(m LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR index "${m} - 1")
  list(GET offsets ${index} offset)
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${d}) % 7")
  list(GET weekdays ${weekday} weekday_name)
  list(GET months ${index} month_name)
  set(${out} "${weekday_name}, ${day} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()
