#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine is missing, builds Sonvara, then
# either starts it (run) or runs every test (test).
set -euo pipefail

mode=${1:-run}
here=$(cd "$(dirname "$0")" && pwd)
build=${SONVARA_BUILD_DIR:-$here/build}

packages=(
  g++ cmake make pkg-config
  qt6-base-dev libgl-dev
  librtmidi-dev libasound2-dev libjack-jackd2-dev
  libfluidsynth-dev libsdl2-dev timgm6mb-soundfont
  libsimpleini-dev libicu-dev
  libgtest-dev libbenchmark-dev
  fonts-ipafont-gothic
)
test_packages=(jackd2 python3 python3-mido clang libclang-rt-14-dev)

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

# The whole suite again with AddressSanitizer and UBSan, then each fuzz target
# for a short while (where clang is installed), each build in its own folder.
test_hardened() {
  cmake -S "$here" -B "$build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONVARA_SANITIZE=ON
  cmake --build "$build-asan" -j "$(nproc)"
  (cd "$build-asan" && ctest --output-on-failure -j "$(nproc)")
  command -v clang++ >/dev/null || return 0
  cmake -S "$here" -B "$build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DSONVARA_FUZZ=ON
  cmake --build "$build-fuzz" -j "$(nproc)" --target fuzz
  "$here/tests/fuzz/run-fuzzers.sh" "$build-fuzz" 20
}

case "$mode" in
  run) install_missing "${packages[@]}" ;;
  test) install_missing "${packages[@]}" "${test_packages[@]}" ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)"

case "$mode" in
  run) exec "$build/Sonvara/sonvara" ;;
  test)
    (cd "$build" && ctest --output-on-failure -j "$(nproc)")
    test_hardened
    ;;
esac
