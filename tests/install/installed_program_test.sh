#!/usr/bin/env bash
# Installs the build into a scratch root owned by root and runs the installed
# program as the user nobody, with a home and XDG folders of its own, on a
# private X server driven by xdotool: the window comes up, the template menu
# offers the shipped templates, "make default" writes the user's default.ini,
# the next start reads it back, a settings file named on the command line is
# opened, and the converter works from the install. Exit 77 means skipped.
set -euo pipefail

build=$(cd "$1" && pwd)
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || skip "running as another user needs root"
id nobody >/dev/null 2>&1 || skip "there is no user nobody"
for tool in setpriv Xvfb xdotool; do
  command -v "$tool" >/dev/null || skip "$tool is missing"
done

work=$(mktemp -d /tmp/sonvara-installed.XXXXXX)
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap finish EXIT
chmod 755 "$work"

root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log"
bin=$root/usr/bin
share=$root/usr/share/sonvara
chmod -R go-w "$root"
touch "$work/installed"

home=$work/home
mkdir -p "$home/run"
chown -R nobody "$home"
chmod 700 "$home/run"
user_default=$home/.config/sonvara/default.ini

as_nobody() {
  setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
    env -i HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_RUNTIME_DIR="$home/run" PATH=/usr/bin:/bin LANG=C.UTF-8 ${DISPLAY:+DISPLAY=$DISPLAY} "$@"
}

# --help and --version answer without a display.
version=$(as_nobody env QT_QPA_PLATFORM=xcb "$bin/sonvara" --version) || fail "--version"
[[ $version == "sonvara "* ]] || fail "--version printed '$version'"
as_nobody env QT_QPA_PLATFORM=xcb "$bin/sonvara" --help | grep -q "^Usage: sonvara" || fail "--help"

# A settings file whose sixteen channels are all zero: volume 0 among them.
song=$home/song.nn
{ printf 'NN FILE HEADER\0'; head -c 1152 /dev/zero; } >"$song"
chown nobody "$song"
as_nobody "$bin/sonvara-convert" "$song" "$home/song.mid" || fail "sonvara-convert to .mid"
[ "$(head -c 4 "$home/song.mid")" = MThd ] || fail "the converted file is no MIDI file"
as_nobody "$bin/sonvara-convert" "$song" "$home/song.mml" || fail "sonvara-convert to .mml"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")

start_program() {
  as_nobody "$bin/sonvara" "$@" >>"$work/program.log" 2>&1 &
  program=$!
  pids+=("$program")
  local window
  # "Sonvara", or "song.nn - Sonvara" once a file named at the start is open.
  window=$(timeout 30 xdotool search --sync --onlyvisible --name 'Sonvara$' | head -1) ||
    fail "no window came up; $(cat "$work/program.log")"
  xdotool windowfocus --sync "$window"
  sleep 0.5
}

keys() {
  for key in "$@"; do
    xdotool key "$key"
    sleep 0.3
  done
}

# With unsaved changes Exit asks first: the focus moves from Save to the
# button beside it, "Don't save", which the space bar presses.
stop_program() {
  keys alt+f x "$@"
  for _ in $(seq 50); do kill -0 "$program" 2>/dev/null || return 0; sleep 0.1; done
  fail "Exit did not end the program"
}

wait_for_line() {
  for _ in $(seq 50); do grep -qx -- "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  fail "$1 has no line '$2': $(cat "$1" 2>/dev/null)"
}

settings() { grep -a '^[A-Za-z]*=' "$1" | sort; }

# The first shipped folder in the menu (folders stand in reverse name order)
# and the first template inside it.
folder=$(ls -1 "$share/data/template" | LC_ALL=C sort -f | tail -1)
[ -d "$share/data/template/$folder" ] || fail "no shipped template folder"
template=$share/data/template/$folder/$(ls -1 "$share/data/template/$folder" | LC_ALL=C sort -f | head -1)

# First start: choose that template through the menu, then make it the default.
start_program
keys alt+t Down Right Return alt+s d
wait_for_line "$user_default" "Reverb=$(grep -a '^Reverb=' "$template" | cut -d= -f2 | tr -d '\r')"
[ "$(settings "$user_default")" = "$(settings "$template")" ] ||
  fail "default.ini holds $(settings "$user_default") instead of the template's values"
stop_program Tab space

# Second start over a damaged default.ini: what can be read is read (077 is
# 77), and writing it again keeps every foreign line.
{
  printf '\x89PNG garbage\n'
  sed 's/^Volume=.*/Volume=077/' "$template"
  printf '[Mine]\nKeep=this\n'
} >"$work/damaged"
install -o nobody -m 644 "$work/damaged" "$user_default"
start_program
keys alt+s d
wait_for_line "$user_default" "Volume=77"
head -1 "$user_default" | LC_ALL=C grep -aq '^.PNG garbage$' || fail "the damaged first line was lost"
grep -q '^Keep=this$' "$user_default" || fail "the foreign section was lost"
stop_program

# Third start with a settings file: opened as Open does, so channel 1 holds
# its zeros when it is made the default.
start_program "$song"
sleep 1
keys alt+s d
wait_for_line "$user_default" "Volume=0"
wait_for_line "$user_default" "Expression=0"
stop_program

written=$(find "$root" -newer "$work/installed" -print)
[ -z "$written" ] || fail "the program wrote into the install: $written"
echo "installed program ran as nobody: window, shipped templates, default.ini, settings file, converter"
