#!/usr/bin/env bash
# Start-up and idle cost of the client against the floor (bench/floor: one QML window with one
# web view on a disk profile showing the chat page), both against the loopback stand-in.
#
#   bench/startup.sh [--pairs N] [--idle SECONDS] [--settle SECONDS] [--only SCENARIO]
#                    [--screens LIST] [--client PATH] [--click-at MS]
#
# Scenarios, each run as interleaved pairs (floor, client, floor, client, ...):
#   signed-in   a returning user (session cookie already in the profile) who starts the client:
#               process start to the first frame showing the home screen
#   menu-agent  the same user opening the agent workspace through the menu bar as a person
#               would: "Kov AI" once the menu bar is on screen, then "Open Agent Workspace" once
#               that row is; process start to the first frame showing the loaded chat page. Then
#               the memory (PSS and unique, all processes) --settle seconds later (default 10),
#               and the idle cost of each screen in turn (--screens, default agent, voice, home,
#               packs, connectors, settings, browser), --idle seconds each (default 30), each
#               against the floor idling as long on its page
#   signed-out  no session: process start to the first frame showing the sign-in gate, its
#               memory and its idle cost
# The floor shows the chat page (as one text, its script inline) in every scenario, signed in as
# the same user, so both pages refresh the same state. Prints one line per figure: floor, client,
# their ratio (median of the per-pair ratios), and the goal; then what woke each screen in the
# last pair: the GUI thread's event-loop passes named by their first event, every thread of the
# client and its helpers that woke (process kind and thread name), and the QML timers and
# animations running as the period began. Default 3 pairs. A run that never
# paints its content keeps its output and log in the build folder (startup-unpainted-*.log), named
# in the report.
# --client runs another build of kov-startup-client (a copy kept from before a change).
# --click-at makes the client's person of menu-agent click "Kov AI" no earlier than MS after the
# start (a person who takes that long to reach the menu); "from the click on the row to the
# painted page" then shows what is left once the page could load ahead.
# Needs no display (offscreen unless QT_QPA_PLATFORM is set). Not part of the test suite.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KOV_BUILD_DIR:-$root/build}"
pairs=3 idle_s=30 settle_s=10 only="" client="" click_at=0
screens="agent,voice,home,packs,connectors,settings,browser"
usage="usage: bench/startup.sh [--pairs N] [--idle S] [--settle S] [--only signed-in|menu-agent|signed-out] [--screens LIST] [--client PATH] [--click-at MS]"
while [ $# -gt 0 ]; do
  case "$1" in
    --pairs) pairs="$2"; shift 2 ;;
    --idle) idle_s="$2"; shift 2 ;;
    --settle) settle_s="$2"; shift 2 ;;
    --only) only="$2"; shift 2 ;;
    --screens) screens="$2"; shift 2 ;;
    --client) client="$(realpath "$2")"; shift 2 ;;
    --click-at) click_at="$2"; shift 2 ;;
    [0-9]*) pairs="$1"; shift ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done

[ -f "$build/build.ninja" ] || { echo "startup: configure the build first (scripts/build)" >&2; exit 1; }
jobs="${KOV_BUILD_JOBS:-2}"
if [ -z "$client" ]; then
  cmake --build "$build" -j "$jobs" --target kov-startup-client kov-standin-server >/dev/null
  client="$build/bench/kov-startup-client"
else
  cmake --build "$build" -j "$jobs" --target kov-standin-server >/dev/null
fi
floor_build="$build/bench-floor"
if [ ! -f "$floor_build/build.ninja" ]; then
  cmake -S "$root/bench/floor" -B "$floor_build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$floor_build" -j "$jobs" >/dev/null
floor="$floor_build/kov-startup-floor"

if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
if [ -z "${QT_QPA_PLATFORM:-}" ]; then
  export QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software
  export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --disable-gpu"
fi
unset QT_LOGGING_RULES

work="$(mktemp -d)"
standin_pid=""
cleanup() {
  [ -n "$standin_pid" ] && kill "$standin_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

port=$((20000 + RANDOM % 20000))
email="bench@kov.test" password="bench-password-long-enough"
"$build/standin/kov-standin" --port "$port" --email "$email" --password "$password" >"$work/standin.log" 2>&1 &
standin_pid=$!
base="http://127.0.0.1:$port"
for _ in $(seq 1 100); do curl -s -o /dev/null "$base/api/auth/session" && break; sleep 0.05; done

# Each program keeps its own home across runs, like a returning user.
home_env() {
  local home="$1"
  mkdir -p "$home/run" && chmod 700 "$home/run"
  echo "HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home/run"
}
mkdir -p "$work/in" "$work/out" "$work/floor"
set_cookie=$(curl -s -D - -o /dev/null -H 'Content-Type: application/json' -X POST \
  -d "{\"email\":\"$email\",\"password\":\"$password\"}" "$base/api/auth/password/sign-in" \
  | tr -d '\r' | sed -n 's/^[Ss]et-[Cc]ookie: //p' | head -n1)
[ -n "$set_cookie" ] || { echo "startup: the stand-in gave no session cookie" >&2; exit 1; }
env $(home_env "$work/in") "$client" --store-cookie "$set_cookie" "$base/" \
  || { echo "startup: could not store the session cookie" >&2; exit 1; }
# The floor's page runs as the same user, so both refresh the same signed-in state.
env $(home_env "$work/floor") "$floor" --store-cookie "$set_cookie" "$base/" 2>/dev/null \
  || { echo "startup: could not store the floor's session cookie" >&2; exit 1; }
"$client" --print-chat-page >"$work/chat.html"

# What each scenario idles on: the screens of the menu path, the gate, or nothing.
scenario_screens() {
  case "$1" in
    menu-agent) echo "$screens" ;;
    signed-out) echo "gate" ;;
    *) echo "" ;;
  esac
}

# Runs one program once; prints the probe's lines (the probe reads memory and idle costs itself).
run_once() {
  local kind="$1" scenario="$2" out="$work/run.out" pid t0 list idle_ms settle_ms
  list="$(scenario_screens "$scenario")"
  # A warm-up run only starts: it idles nowhere.
  [ "${3:-}" = warm-up ] && list=""
  idle_ms=$((idle_s * 1000)) settle_ms=$((settle_s * 1000))
  [ -z "$list" ] && idle_ms=0
  [ "$scenario" = signed-in ] && settle_ms=0
  : >"$out"
  t0=$(date +%s%N)
  local probe_env="KOV_PROBE_T0_NS=$t0 KOV_PROBE_SETTLE_MS=$settle_ms KOV_PROBE_IDLE_MS=$idle_ms KOV_PROBE_SCREENS=$list"
  if [ "$kind" = floor ]; then
    env $(home_env "$work/floor") $probe_env "$floor" "$work/chat.html" "$base/" >"$out" 2>"$work/run.err" &
  else
    local home="$work/in" item="" args=()
    case "$scenario" in
      signed-in) item="home-view" ;;
      menu-agent) args=(--menu-agent) ;;
      signed-out) home="$work/out" item="auth.view" ;;
    esac
    env $(home_env "$home") TORVANE_LOCAL_QA=1 TORVANE_API_BASE_URL="$base" $probe_env KOV_PROBE_CLICK_AT_MS="$click_at" \
      KOV_PROBE_ITEM="$item" "$client" "${args[@]}" >"$out" 2>"$work/run.err" &
  fi
  pid=$!
  local n=0 count
  count=$(echo "$list" | tr ',' '\n' | grep -c . || true)
  local deadline=$((SECONDS + 60 + settle_s + count * (idle_s + 20)))
  while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
    if grep -q '^probe idle-end' "$out" || { [ -z "$list" ] && grep -q '^probe settled' "$out"; }; then break; fi
    sleep 0.2
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # A run that never painted its content keeps its log, to be read: the report names it.
  if ! grep -q '^probe content-painted' "$out"; then
    local kept="$build/startup-unpainted-$kind-$scenario-$(date +%s).log"
    { cat "$out"; echo "--- stderr"; cat "$work/run.err"; } >"$kept" 2>/dev/null || true
    echo "unpainted $kept"
  fi
  sed -n 's/^probe //p' "$out"
  awk '$2 == "menu-row-shown-ms" {r = $3} $2 == "content-painted-ms" {p = $3}
       END {if (r != "" && p != "") printf "row-to-page-ms %.1f\n", p - r}' "$out"
}

value() { awk -v k="$1" '$1 == k {print $2; exit}' "$2"; }
median() { sort -g | awk '{a[NR]=$1} END {if (NR == 0) print "-"; else if (NR % 2) print a[(NR+1)/2]; else printf "%.3f\n", (a[NR/2]+a[NR/2+1])/2}'; }

report() { # scenario figure label goal
  local scenario="$1" key="$2" label="$3" goal="$4" f c ratios="" fs="" cs="" i
  for i in $(seq 1 "$pairs"); do
    f=$(value "$key" "$work/$scenario.floor.$i"); c=$(value "$key" "$work/$scenario.client.$i")
    [ -n "$c" ] || continue
    cs="$cs $c"
    [ -n "$f" ] || continue
    fs="$fs $f"
    ratios="$ratios $(awk -v a="$c" -v b="$f" 'BEGIN {if (b > 0) printf "%.3f", a / b; else print (a > 0 ? "inf" : "1")}')"
  done
  local fm cm rm
  fm=$(printf '%s\n' $fs | median); cm=$(printf '%s\n' $cs | median); rm=$(printf '%s\n' $ratios | median)
  printf '%-11s %-40s floor %10s  client %10s  ratio %6s  (pairs:%s)  goal %s\n' \
    "$scenario" "$label" "$fm" "$cm" "$rm" "${ratios:- -}" "$goal"
}

sources() { # scenario kind screen: what woke that screen in the last pair
  local file="$work/$1.$2.$pairs"
  [ -f "$file" ] || return 0
  grep "^idle-running $3 " "$file" | sed "s/^idle-running $3 /      $2 running: /" || true
  grep "^idle-source $3 gui " "$file" | head -n 8 | sed "s/^idle-source $3 gui /      $2 GUI pass: /" || true
  grep "^idle-source $3 thread " "$file" | head -n 10 | sed "s/^idle-source $3 thread /      $2 thread: /" || true
}

scenarios="signed-in menu-agent signed-out"
[ -n "$only" ] && scenarios="$only"
for scenario in $scenarios; do
  # One run of each first, unmeasured: the profiles, caches and the stand-in warm up.
  run_once floor "$scenario" warm-up >"$work/$scenario.warm-up.floor"
  run_once client "$scenario" warm-up >"$work/$scenario.warm-up.client"
  for i in $(seq 1 "$pairs"); do
    run_once floor "$scenario" >"$work/$scenario.floor.$i"
    run_once client "$scenario" >"$work/$scenario.client.$i"
  done
done 2>/dev/null

for scenario in $scenarios; do
  report "$scenario" window-frame-ms "first window frame (ms)" "<= 1.10"
  case "$scenario" in
    signed-in) report "$scenario" content-painted-ms "first painted page: home (ms)" "<= 1.05" ;;
    menu-agent)
      report "$scenario" menu-shown-ms "menu bar on screen (ms)" "with the first frame"
      report "$scenario" menu-row-shown-ms "\"Open Agent Workspace\" on screen (ms)" "-"
      report "$scenario" content-painted-ms "agent page through the menu (ms)" "<= 1.10"
      report "$scenario" row-to-page-ms "from the click on the row to the page (ms)" "-" ;;
    signed-out) report "$scenario" content-painted-ms "first painted sign-in gate (ms)" "<= 1.15" ;;
  esac
  if [ "$scenario" != signed-in ]; then
    report "$scenario" mem-pss-kib "memory PSS, all processes (KiB)" "<= 1.05"
    report "$scenario" mem-uss-kib "memory unique, all processes (KiB)" "<= 1.05"
    report "$scenario" processes "processes" "no renderer nothing shows"
  fi
  for screen in $(scenario_screens "$scenario" | tr ',' ' '); do
    report "$scenario" "idle.$screen.gui-wakeups" "$screen: idle GUI wake-ups (${idle_s} s)" "<= floor"
    report "$scenario" "idle.$screen.helper-wakeups" "$screen: idle helper wake-ups" "<= 2x floor"
    report "$scenario" "idle.$screen.engine-wakeups" "$screen: idle wake-ups, other threads" "-"
    report "$scenario" "idle.$screen.frames" "$screen: idle frames" "0"
    report "$scenario" "idle.$screen.gui-cpu-ms" "$screen: idle GUI CPU (ms)" "-"
    report "$scenario" "idle.$screen.helper-cpu-ms" "$screen: idle helper CPU (ms)" "-"
    sources "$scenario" client "$screen"
    sources "$scenario" floor "$screen"
  done
  grep -h '^unpainted ' "$work/$scenario".*.* 2>/dev/null | sed 's/^unpainted /  a run never painted its content; its log: /' || true
done
