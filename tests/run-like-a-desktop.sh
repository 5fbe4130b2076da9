#!/usr/bin/env bash
# Runs the whole suite of a build as it would run on a user's desktop: as an
# ordinary user (nobody, when started as root), with a home folder of its own
# that starts empty, and with a PulseAudio server of that user listening where
# desktop programs look for it. Fails when a test fails or when anything was
# written into that home, and lists what was.
#
#   tests/run-like-a-desktop.sh BUILD_DIR [CTEST ARGUMENTS...]
#
# The tests write into the build folder, so as root that folder belongs to
# nobody during the run and is given back to its owner afterwards.
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [CTEST ARGUMENTS...]" >&2; exit 2; }
build=$(cd "$1" && pwd)
shift
fail() { echo "FAILED: $*" >&2; exit 1; }
[ -f "$build/CTestTestfile.cmake" ] || fail "$build holds no tests: build it with BUILD_TESTING=ON"
command -v pulseaudio >/dev/null || fail "pulseaudio is not installed"

work=$(mktemp -d /tmp/sonvara-desktop.XXXXXX)
pulse=
build_owner=
finish() {
  if [ -n "$pulse" ]; then kill "$pulse" 2>/dev/null || true; wait "$pulse" 2>/dev/null || true; fi
  if [ -n "$build_owner" ]; then chown -R "$build_owner" "$build"; fi
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT TERM
chmod 755 "$work"
home=$work/home
runtime=$work/run
pulse_home=$work/pulse-home
mkdir -p "$home" "$runtime" "$pulse_home"
chmod 700 "$runtime"

as_user=()
user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  user=nobody
  id nobody >/dev/null 2>&1 || fail "there is no user nobody to run the tests as"
  command -v setpriv >/dev/null || fail "setpriv is missing"
  as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
  chown nobody "$home" "$runtime" "$pulse_home"
  build_owner=$(stat -c %u:%g "$build")
fi

if [ -n "$build_owner" ]; then chown -R nobody "$build"; fi

# Nothing of the caller's session leaks in; what a desktop session sets, does.
desktop_env=(env -i PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 USER="$user" LOGNAME="$user"
  HOME="$home" XDG_RUNTIME_DIR="$runtime"
  ${SONVARA_TEST_JACK_TAG:+SONVARA_TEST_JACK_TAG=$SONVARA_TEST_JACK_TAG}
  ${TSAN_OPTIONS:+TSAN_OPTIONS=$TSAN_OPTIONS})

# The server keeps its own cookie and state out of the tests' home, and takes
# clients without a cookie, as theirs is in the folder the suite gives them.
"${as_user[@]}" "${desktop_env[@]}" HOME="$pulse_home" XDG_CONFIG_HOME="$pulse_home/.config" \
  pulseaudio --daemonize=no --exit-idle-time=-1 --use-pid-file=no --realtime=no \
  --high-priority=no -n -L module-null-sink \
  -L "module-native-protocol-unix auth-anonymous=1" >"$work/pulseaudio.log" 2>&1 &
pulse=$!
for _ in $(seq 100); do [ -S "$runtime/pulse/native" ] && break; sleep 0.1; done
[ -S "$runtime/pulse/native" ] || fail "PulseAudio did not start: $(cat "$work/pulseaudio.log")"

status=0
(cd "$build" && "${as_user[@]}" "${desktop_env[@]}" ctest --output-on-failure -j "$(nproc)" "$@") ||
  status=$?

# A server that died midway leaves its socket behind, and the tests after it
# ran as on a machine without one.
if ! kill -0 "$pulse" 2>/dev/null; then
  echo "FAILED: PulseAudio ended during the run: $(tail -5 "$work/pulseaudio.log")" >&2
  status=1
fi

written=$(cd "$home" && find . -mindepth 1 | sed 's|^\./|~/|' | sort)
if [ -n "$written" ]; then
  echo "FAILED: the tests wrote into the home folder:" >&2
  echo "$written" >&2
  status=1
fi
exit "$status"
