#!/usr/bin/env bash
# Runs the fuzz targets one after the other, each for SECONDS (20 unless
# given), starting from its seeds in corpus/<target>. New inputs go to a
# scratch folder, so the seeds in the sources stay as they are. A finding
# ends that target and leaves the input that shows it in BUILD/fuzz-findings;
# the other targets still run, and the script fails at the end. A target's
# dictionary, if any, is <target>.dict here.
#
#   tests/fuzz/run-fuzzers.sh BUILD [SECONDS] [TARGET...]
#
# TARGET is a corpus folder name such as channel_ini; all of them by default.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: $0 BUILD [SECONDS] [TARGET...]}" && pwd)
seconds=${2:-20}
shift $(($# < 2 ? $# : 2))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for folder in "$here"/corpus/*/; do targets+=("$(basename "$folder")"); done
fi

# The readers that take a path write their input to a scratch file, and the
# writers flush to the disk; on tmpfs that costs nothing.
[ -w /dev/shm ] && export TMPDIR=/dev/shm
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A target stopped by a finding cannot clean up its scratch folder; here the
# trap above removes it.
export TMPDIR=$work
findings=$build/fuzz-findings
mkdir -p "$findings"
failed=()

for target in "${targets[@]}"; do
  echo "== ${target}_fuzzer for ${seconds} s"
  mkdir -p "$work/$target"
  log=$work/$target.log
  # A target's words, if it has a <target>.dict beside this script.
  dict=()
  [ -f "$here/$target.dict" ] && dict=(-dict="$here/$target.dict")
  if ! "$build/tests/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$findings/$target-" ${dict[@]+"${dict[@]}"} \
      "$work/$target" "$here/corpus/$target" >"$log" 2>&1; then
    grep -v -E '^#[0-9]+' "$log" >&2
    echo "${target}_fuzzer found a fault; the input is in $findings" >&2
    failed+=("$target")
    continue
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log"
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Findings in: ${failed[*]}" >&2
  exit 1
fi
