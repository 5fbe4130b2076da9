#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine is missing, builds Sonvara, then
# either starts it (run), runs every test (test), or builds the Debian package
# and installs it system-wide (package).
set -euo pipefail

mode=${1:-run}
here=$(cd "$(dirname "$0")" && pwd)
build=${SONVARA_BUILD_DIR:-$here/build}

packages=(
  g++ cmake make pkg-config
  qt6-base-dev libgl-dev
  librtmidi-dev libasound2-dev libjack-jackd2-dev
  libfluidsynth-dev libsdl2-dev timgm6mb-soundfont fluid-soundfont-gm fluid-soundfont-gs
  fonts-ipafont-gothic qt6-translations-l10n
)
package_packages=(dpkg-dev file)
# The package's own test builds it and checks it with lintian and
# hardening-check (devscripts).
test_packages=(libgtest-dev libbenchmark-dev jackd2 pulseaudio python3 python3-mido desktop-file-utils appstream
  shared-mime-info xvfb xdotool clang libclang-rt-14-dev "${package_packages[@]}" lintian devscripts)

install_missing() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# The whole suite again with AddressSanitizer and UBSan, and once more with
# ThreadSanitizer, then each fuzz target for a short while (where clang is
# installed), each build in its own folder.
test_hardened() {
  cmake -S "$here" -B "$build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONVARA_SANITIZE=address
  cmake --build "$build-asan" -j "$(nproc)"
  # The package test builds a package of its own, unsanitized: once, in the
  # first stage, is enough.
  (cd "$build-asan" && ctest --output-on-failure -j "$(nproc)" -LE package)
  # No benchmark runs in it, so none is built.
  cmake -S "$here" -B "$build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONVARA_SANITIZE=thread \
    -DSONVARA_BUILD_BENCHMARKS=OFF
  cmake --build "$build-tsan" -j "$(nproc)"
  # Nor does the synthesizer's level survey run here: it renders offline on
  # one thread, and would take long under ThreadSanitizer with nothing to watch.
  (cd "$build-tsan" && ctest --output-on-failure -j "$(nproc)" -LE "package|level")
  command -v clang++ >/dev/null || return 0
  cmake -S "$here" -B "$build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DSONVARA_FUZZ=ON
  cmake --build "$build-fuzz" -j "$(nproc)" --target fuzz
  "$here/tests/fuzz/run-fuzzers.sh" "$build-fuzz" 20
}

case "$mode" in
  run) install_missing "${packages[@]}" ;;
  test) install_missing "${packages[@]}" "${test_packages[@]}" ;;
  package) install_missing "${packages[@]}" "${package_packages[@]}" ;;
  *) echo "usage: $0 [run|test|package]" >&2; exit 2 ;;
esac

if [ "$mode" = package ]; then
  # A build of its own, for /usr, so that the program folder of run and test
  # stays as it is; hardened and reproducible (see the script).
  build=${SONVARA_PACKAGE_BUILD_DIR:-$here/build-package}
  "$here/packaging/build-deb.sh" "$build"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  deb=$(ls "$build"/sonvara_*.deb)
  exec "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb"
fi

# Starting the program builds it alone; testing builds the tests and benchmarks too.
testing=OFF
[ "$mode" = test ] && testing=ON
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=$testing
cmake --build "$build" -j "$(nproc)"

case "$mode" in
  run) exec "$build/Sonvara/sonvara" ;;
  test)
    (cd "$build" && ctest --output-on-failure -j "$(nproc)")
    test_hardened
    ;;
esac
