#!/usr/bin/env bash
# Builds the Debian package as `./build.sh package` does (packaging/
# build-deb.sh, nothing installed) and checks what a distribution checks
# before it takes a package:
#   - lintian --pedantic shows no tag at all, information included, other
#     than those that packaging/lintian-overrides explains;
#   - hardening-check finds PIE, the stack protector, FORTIFY, read-only
#     relocations and immediate binding in every binary;
#   - a second build of the same sources gives the same bytes;
#   - the package's version is the project's, as is every version inside it.
# The build folder stays from one run to the next, so that a run builds only
# what changed since. Exit 77 (skipped) where a tool is missing.
#
#   package_test.sh SOURCE_DIR WORK_DIR VERSION [CMAKE ARGUMENTS...]
set -euo pipefail

source_dir=$1
work=$2
version=$3
shift 3
cmake_arguments=("$@")
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*" >&2; exit 1; }
for tool in lintian hardening-check dpkg-deb dpkg-shlibdeps cpack flock; do
  command -v "$tool" >/dev/null || skip "$tool is missing"
done

mkdir -p "$work"
# Two runs at once (two ctest runs in one build) would share the build folder.
exec 9>"$work/lock"
flock 9

build=$work/build
build_package() { # which
  "$source_dir/packaging/build-deb.sh" "$build" "${cmake_arguments[@]}" >"$work/$1.log" 2>&1 ||
    { tail -n 40 "$work/$1.log"; fail "the $1 package build failed (see $work/$1.log)"; }
}
packages() { find "$build" -maxdepth 1 -name 'sonvara_*.deb'; }

build_package first
deb=$(packages)
[ "$(wc -l <<<"$deb")" -eq 1 ] || fail "expected one package, found: $deb"
cp "$deb" "$work/first.deb"

status=0
lintian --pedantic --display-info --fail-on none "$deb" >"$work/lintian.txt" 2>&1 || status=$?
grep -v '^N:' "$work/lintian.txt" || true
[ "$status" -eq 0 ] || fail "lintian did not run to its end (status $status)"
# Its own remarks (on running as root, say) are no tags.
if grep -E '^[EWIPX]: ' "$work/lintian.txt" >/dev/null; then
  fail "lintian found the tags above"
fi

root=$work/root
rm -rf "$root"
dpkg-deb -x "$deb" "$root"
binaries=("$root"/usr/bin/* "$root"/usr/lib/*/sonvara/*.so)
# Debian 12's dpkg-buildflags has no flag for control-flow protection yet.
hardening-check --nocfprotection "${binaries[@]}" || fail "a binary lacks a hardening feature"

check_version() {
  if [ "$2" != "$version" ]; then fail "$1 says '$2', not '$version'"; fi
  echo "ok: $1: $2"
}
check_version "the package" "$(dpkg-deb -f "$deb" Version)"
check_version "the package's file name" "$(basename "$deb" | sed 's/^sonvara_\([^_]*\)_.*/\1/')"
"$source_dir/tests/install/versions_agree.sh" "$root" "$version" || fail "the versions disagree"

# Once more, with everything that goes into the package made again a second
# later: linked, generated, installed and packed. Compiling the same sources
# in the same folder again gives the same objects, so they stay.
rm -rf "$build/_CPack_Packages" "$deb" "$build"/Sonvara/sonvara "$build"/Sonvara/sonvara-convert \
  "$build"/Sonvara/sonvara-synth.so "$build"/packaging/*.gz "$build"/packaging/changelog \
  "$build"/packaging/copyright "$build"/packaging/*.metainfo.xml "$build"/packaging/*.1
sleep 1
build_package second
if ! cmp "$work/first.deb" "$(packages)"; then
  if command -v diffoscope >/dev/null; then diffoscope "$work/first.deb" "$(packages)" | head -n 60 || true; fi
  fail "two builds of the same sources gave different packages"
fi
echo "ok: two builds gave the same package"
