#!/usr/bin/env bash
# Builds the Debian package as a distribution builds its own:
#   - compiled and linked with the flags of dpkg-buildflags with every
#     hardening feature on (stack protector, FORTIFY, BIND_NOW and the rest),
#     and stripped of the compiler's .comment;
#   - reproducibly: every time stamp in the package is the last commit's
#     (SOURCE_DATE_EPOCH, unless the caller sets it), so that two builds of
#     one commit give the same bytes.
# It leaves BUILD_DIR/sonvara_<version>_<arch>.deb, and the main window's
# picture that the homepage serves for the software centre in
# BUILD_DIR/screenshots/. Nothing is installed.
#
#   packaging/build-deb.sh BUILD_DIR [CMAKE ARGUMENTS...]
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [CMAKE ARGUMENTS...]" >&2; exit 2; }
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$1
shift
# Whoever builds, the package's files and folders get Debian's permissions.
umask 022

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  # The sources may belong to another user than the one who builds (a test
  # run as nobody); reading the date changes nothing in them. Without git
  # (a tarball), the changelog's time stamp is the release's.
  SOURCE_DATE_EPOCH=$(git -c safe.directory="$source_dir" -C "$source_dir" log -1 --format=%ct 2>/dev/null) ||
    SOURCE_DATE_EPOCH=$(stat -c %Y "$source_dir/CHANGELOG.md")
fi
export SOURCE_DATE_EPOCH

# From the top of the sources, so that the paths that the debugging
# information records are relative to it.
flags() { (cd "$source_dir" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); }
cxxflags="$(flags CPPFLAGS) $(flags CXXFLAGS)"
ldflags=$(flags LDFLAGS)

cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DBUILD_TESTING=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" \
  -DCMAKE_STRIP="$source_dir/packaging/strip.sh" "$@"
cmake --build "$build" -j "$(nproc)" \
  --target sonvara sonvara-convert sonvara_synth_plugin sonvara_packaging sonvara_screenshot
rm -f "$build"/sonvara_*.deb
(cd "$build" && cpack -G DEB)
