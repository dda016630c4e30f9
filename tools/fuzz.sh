#!/usr/bin/env bash
# The libFuzzer targets of fuzz/ (clang, AddressSanitizer and UndefinedBehaviorSanitizer), built
# into build-fuzz/.
#
#   tools/fuzz.sh build                   configure and build every target
#   tools/fuzz.sh build-speed             the same targets with UndefinedBehaviorSanitizer alone,
#                                         into build-fuzz-speed/ (several times faster)
#   tools/fuzz.sh list                    the targets
#   tools/fuzz.sh smoke [SECONDS]         every target for SECONDS (30) from its corpus (CI)
#   tools/fuzz.sh campaign TARGET N [ARGS...]
#                                         N inputs of one target, with its final statistics
#                                         (PT_FUZZ_MAX_SECONDS=S stops it after S seconds);
#                                         the record targets' inputs are kept to 256 bytes
#                                         unless ARGS give another -max_len
#   tools/fuzz.sh replay TARGET           every input of the target's corpus once under the
#                                         address-sanitized build, leaks checked at exit
#   tools/fuzz.sh run TARGET [ARGS...]    the target itself, on its corpus, with libFuzzer's ARGS
#
# PT_FUZZ_SPEED=1 makes campaign and run use the speed build: a long campaign runs there, then
# replay puts everything it found through AddressSanitizer and LeakSanitizer. An input that runs
# past 60 seconds is kept by the target's watchdog (fuzz/watchdog.h) as
# build-fuzz/artifacts/TARGET/watchdog-timeout-PID; the scenario target has no other time limit.
#
# TARGET is a name of fuzz/fuzz_TARGET.cpp (route, host, state, history, settings, language,
# print_template, scenario). Each starts from its committed seeds (fuzz/corpus/TARGET/) and the
# inputs it found before (build-fuzz/corpus/TARGET/), with its dictionary (fuzz/dict/TARGET.dict)
# when there is one. Crashes, sanitizer reports and leaks end the run with a failure and leave
# the input in build-fuzz/artifacts/; copy it into fuzz/corpus/TARGET/ once it is fixed. Leaks are
# looked for when the run ends (LeakSanitizer at exit sees every allocation no longer reachable,
# from any input); smoke runs also look after each input.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${PT_FUZZ_BUILD_DIR:-$root/build-fuzz}
speed=${PT_FUZZ_SPEED_DIR:-$root/build-fuzz-speed}

targets() {
  for f in "$root"/fuzz/fuzz_*.cpp; do
    f=${f##*/fuzz_}
    echo "${f%.cpp}"
  done
}

# build DIR SANITIZERS
build() {
  bash tools/deps.sh
  CC=clang CXX=clang++ cmake -S . -B "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPT_BUILD_FUZZ=ON \
    -DPT_FUZZ_SANITIZERS="$2" -DPT_BUILD_TESTS=OFF -DPT_BUILD_BENCH=OFF >/dev/null
  local names=()
  for t in $(targets); do names+=("fuzz_$t"); done
  cmake --build "$1" -j"$(nproc)" --target pt_Incoming "${names[@]}"
}

# Runs one target's binary (of the speed build with PT_FUZZ_SPEED=1) with libFuzzer's ARGS.
target() {
  local t=$1 bin=$build
  shift
  [ "${PT_FUZZ_SPEED:-0}" = 1 ] && bin=$speed
  [ -x "$bin/fuzz_$t" ] || { echo "no target $bin/fuzz_$t (tools/fuzz.sh build or build-speed; tools/fuzz.sh list)" >&2; exit 2; }
  mkdir -p "$build/artifacts/$t"
  # PT_FUZZ_ARTIFACTS: where the watchdog keeps an input that ran too long.
  (cd "$build" && QT_QPA_PLATFORM=offscreen PT_FUZZ_ARTIFACTS="$build/artifacts/$t/" \
    "$bin/fuzz_$t" "$@")
}

# Runs one target: its own working corpus first (new inputs land there), then the seeds.
run() {
  local t=$1
  shift
  mkdir -p "$build/corpus/$t"
  local args=(-artifact_prefix="$build/artifacts/$t/" -print_final_stats=1)
  [ -f "$root/fuzz/dict/$t.dict" ] && args+=(-dict="$root/fuzz/dict/$t.dict")
  target "$t" "${args[@]}" "$@" "$build/corpus/$t" "$root/fuzz/corpus/$t"
}

# The first lines of a failed run's log that say why.
why() { grep -m5 -E "ERROR|runtime error|SUMMARY|ALARM|watchdog" "$1" || true; }

smoke() {
  local seconds=${1:-30} failed=() t log
  for t in $(targets); do
    log="$build/smoke_$t.log"
    local started=$SECONDS
    if run "$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 >"$log" 2>&1; then
      echo "fuzz smoke $t: ok, $(stat_of "$log" number_of_executed_units) inputs," \
        "$(stat_of "$log" average_exec_per_sec)/s, $((SECONDS - started)) s"
    else
      echo "fuzz smoke $t: FAILED (log $log)"
      why "$log"
      failed+=("$t")
    fi
  done
  # While a scenario runs, the wall clock libFuzzer times inputs on shows the scenario's time; the
  # target turns libFuzzer's limit off. Here an input whose clock first moves 65 s runs 100 times
  # with a limit of 1 s, which would otherwise go off within the first second or two.
  log="$build/smoke_scenario_clock.log"
  if target scenario -runs=100 -timeout=1 -detect_leaks=0 \
    "$root/fuzz/corpus/scenario/clock_moves.json" >"$log" 2>&1; then
    echo "fuzz smoke scenario clock: ok, no time limit on the scenario's clock"
  else
    echo "fuzz smoke scenario clock: FAILED (log $log)"
    why "$log"
    failed+=(scenario-clock)
  fi
  [ ${#failed[@]} -eq 0 ] || { echo "fuzz smoke failed: ${failed[*]}" >&2; exit 1; }
}

stat_of() { grep -m1 "stat::$2:" "$1" | awk '{print $2}'; }

replay() {
  local t=$1 log="$build/replay_$1.log"
  local started=$SECONDS
  # LeakSanitizer looks after each input that allocated more than it freed; the scenario target
  # keeps its workstation (some 500 MB under AddressSanitizer) across inputs, so every input
  # does, and each look scans it all: five times the run. Its leaks are looked for at exit.
  local leaks=()
  [ "$t" = scenario ] && leaks=(-detect_leaks=0)
  if PT_FUZZ_SPEED=0 run "$t" -runs=0 "${leaks[@]}" -timeout=25 -rss_limit_mb=4096 >"$log" 2>&1; then
    echo "replay $t: ok, $(stat_of "$log" number_of_executed_units) inputs in" \
      "$((SECONDS - started)) s, $(grep -E '^#[0-9]+[[:space:]]+INITED' "$log" | grep -oE 'cov: [0-9]+ ft: [0-9]+')"
  else
    echo "replay $t: FAILED (log $log)"
    why "$log"
    exit 1
  fi
}

campaign() {
  local t=$1 n=$2
  shift 2
  local log="$build/campaign_$t.log"
  echo "campaign $t: $n inputs, started $(date -u '+%Y-%m-%d %H:%M UTC'), log $log"
  local started=$SECONDS
  # Per-input leak checks cost more than the input itself; LeakSanitizer still checks at exit.
  local limit=()
  [ -n "${PT_FUZZ_MAX_SECONDS:-}" ] && limit=(-max_total_time="$PT_FUZZ_MAX_SECONDS")
  # Without a cap libFuzzer lets inputs grow to 4 KB over a long run; a record target's input
  # then drives up to 48 host actions with records of up to 8 KB whatever its length, and runs
  # several times slower for no new reach.
  case "$t" in route | host) limit+=(-max_len=256) ;; esac
  run "$t" -runs="$n" "${limit[@]}" -detect_leaks=0 -timeout=25 -rss_limit_mb=4096 "$@" >"$log" 2>&1 || {
    echo "campaign $t: FAILED (log $log)"
    why "$log"
    exit 1
  }
  local secs=$((SECONDS - started))
  echo "campaign $t: $(stat_of "$log" number_of_executed_units) inputs in $secs s," \
    "$(stat_of "$log" average_exec_per_sec)/s, peak RSS $(stat_of "$log" peak_rss_mb) MB," \
    "$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+/[0-9a-zA-Z]+')"
}

case "${1:-}" in
  build) build "$build" address,undefined ;;
  build-speed) build "$speed" undefined ;;
  replay)
    [ $# -eq 2 ] || { echo "usage: tools/fuzz.sh replay TARGET" >&2; exit 2; }
    replay "$2"
    ;;
  list) targets ;;
  smoke) smoke "${2:-30}" ;;
  campaign)
    [ $# -ge 3 ] || { echo "usage: tools/fuzz.sh campaign TARGET N [ARGS...]" >&2; exit 2; }
    shift
    campaign "$@"
    ;;
  run)
    [ $# -ge 2 ] || { echo "usage: tools/fuzz.sh run TARGET [ARGS...]" >&2; exit 2; }
    t=$2
    shift 2
    run "$t" "$@"
    ;;
  *)
    sed -n '2,30p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
