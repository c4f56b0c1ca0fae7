#!/bin/sh
# Runs every fuzz target of a TV_FUZZ build: first over its saved inputs under the sanitizers (a target
# without any input fails), then fuzzing for a bounded time.
#   fuzz/run.sh BUILD_DIR SECONDS [TARGET...]
# The growing corpus stays in BUILD_DIR/fuzz-work; inputs that crash, hang or exhaust memory are copied
# into fuzz/corpus/<target>/, which every normal build's tests replay.
set -eu
build=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
targets=${*:-"xls xlswrite ini rooms energy_dat energy_pattern"}
status=0
for t in $targets; do
  work=$build/fuzz-work/$t
  found=$build/fuzz-artifacts/$t
  mkdir -p "$work" "$found"
  # What an earlier run found was kept in the corpus then: only this run's findings count.
  rm -f "$found"/crash-* "$found"/timeout-* "$found"/oom-* "$found"/leak-*
  seeds="$here/seeds/$t $here/corpus/$t"
  if [ "$t" = xls ] || [ "$t" = xlswrite ]; then seeds="$seeds $build/program/MasterData $build/fixtures"; fi
  dirs=""
  for d in $seeds; do [ -d "$d" ] && dirs="$dirs $d"; done
  inputs=""
  # shellcheck disable=SC2086
  [ -n "$dirs" ] && inputs=$(find $dirs -type f ! -name .gitkeep | sort)
  if [ -z "$inputs" ]; then
    echo "== fuzz_$t: no saved input to replay"
    status=1
    continue
  fi
  echo "== fuzz_$t: replaying $(echo "$inputs" | wc -l) saved inputs under the sanitizers"
  # shellcheck disable=SC2086
  if ! echo "$inputs" | tr '\n' '\0' | QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="suppressions=$here/lsan.supp" \
      xargs -0 "$build/fuzz/fuzz_$t" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$found/replay-" >"$found/replay.log" 2>&1; then
    tail -n 25 "$found/replay.log"
    echo "== fuzz_$t: a saved input fails under the sanitizers (log: $found/replay.log)"
    status=1
  fi
  echo "== fuzz_$t for ${seconds}s"
  # shellcheck disable=SC2086
  QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="suppressions=$here/lsan.supp" "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$found/" -print_final_stats=1 "$work" $dirs 2>&1 | tail -n 25 || status=1
  for f in "$found"/crash-* "$found"/timeout-* "$found"/oom-* "$found"/leak-*; do
    [ -e "$f" ] || continue
    cp "$f" "$here/corpus/$t/" && echo "kept for replay: fuzz/corpus/$t/$(basename "$f")"
    status=1
  done
done
exit $status
