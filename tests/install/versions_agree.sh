#!/usr/bin/env bash
# Every place where an installed Sonvara names its version says the one that
# project() in CMakeLists.txt gives: both programs' --version, the manual
# pages, the software centre's newest release, the changelog's newest entry
# and each mention on the help page. (The About box has its own test among
# the window's.)
#   versions_agree.sh ROOT VERSION      ROOT holds usr/ as installed
set -euo pipefail

root=$1
version=$2
failures=0
check() { # what, what it says, what it should say
  if [ "$2" = "$3" ]; then
    echo "ok: $1: $2"
  else
    echo "FAILED: $1 says '$2', not '$3'" >&2
    failures=$((failures + 1))
  fi
}

for program in sonvara sonvara-convert; do
  check "$program --version" "$("$root/usr/bin/$program" --version)" "$program $version"
  check "manual page of $program" \
    "$(zcat "$root/usr/share/man/man1/$program.1.gz" | sed -n '1s/^\.TH [^ ]* 1 "[^"]*" "Sonvara \([^"]*\)".*/\1/p')" \
    "$version"
done
check "newest release of the software centre's entry" \
  "$(grep -o -m 1 '<release version="[^"]*"' "$root"/usr/share/metainfo/*.metainfo.xml | sed 's/.*="\(.*\)"/\1/')" \
  "$version"
check "newest entry of the changelog" \
  "$(zcat "$root/usr/share/doc/sonvara/changelog.gz" | sed -n '1s/^sonvara (\([^)]*\)).*/\1/p')" "$version"

help_page=$root/usr/share/sonvara/help/index.html
mentions=$(grep -o 'Sonvara Version[0-9][0-9.]*' "$help_page" | sed 's/^Sonvara Version//') || true
[ -n "$mentions" ] || { echo "FAILED: the help page names no version" >&2; failures=$((failures + 1)); }
while read -r mention; do
  [ -n "$mention" ] && check "help page" "$mention" "$version"
done <<<"$mentions"

[ "$failures" -eq 0 ]
