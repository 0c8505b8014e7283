#!/usr/bin/env bash
# Start-up and idle cost of the client against the floor (bench/floor: one QML window with one
# web view on a disk profile showing the same page), both against the loopback stand-in.
#
#   bench/startup.sh [--pairs N] [--idle SECONDS] [--settle SECONDS] [--only signed-in|signed-out]
#
# Scenarios, each run as interleaved pairs (floor, client, floor, client, ...):
#   signed-in   a returning user (session cookie already in the profile) who opens the agent
#               workspace at once: process start to the first frame showing the loaded page
#   signed-out  no session: process start to the first frame showing the sign-in gate
# Prints one line per figure: floor, client, their ratio (median of the per-pair ratios), and
# the goal. Memory (PSS and unique, all processes) is taken --settle seconds after the painted
# content (default 10); then the GUI thread's wake-ups, CPU and timer events over --idle seconds
# (default 60; timers are attributed by the object that received them), and the helpers'
# context switches and CPU over the same period. Defaults: 5 pairs. A run that never paints its
# content keeps its output and log in the build folder (startup-unpainted-*.log), named in the
# report.
# Needs no display (offscreen unless QT_QPA_PLATFORM is set). Not part of the test suite.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KOV_BUILD_DIR:-$root/build}"
pairs=5 idle_s=60 settle_s=10 only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --pairs) pairs="$2"; shift 2 ;;
    --idle) idle_s="$2"; shift 2 ;;
    --settle) settle_s="$2"; shift 2 ;;
    --only) only="$2"; shift 2 ;;
    [0-9]*) pairs="$1"; shift ;;
    *) echo "usage: bench/startup.sh [--pairs N] [--idle S] [--settle S] [--only signed-in|signed-out]" >&2; exit 2 ;;
  esac
done

[ -f "$build/build.ninja" ] || { echo "startup: configure the build first (scripts/build)" >&2; exit 1; }
cmake --build "$build" --target kov-startup-client kov-standin-server >/dev/null
client="$build/bench/kov-startup-client"
floor_build="$build/bench-floor"
if [ ! -f "$floor_build/build.ninja" ]; then
  cmake -S "$root/bench/floor" -B "$floor_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$floor_build" >/dev/null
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
"$client" --print-chat-page >"$work/chat.html"

# Runs one program once; prints its probe lines, then "mem-pss-kib", "mem-uss-kib", "processes",
# "idle-helper-switches" and "idle-helper-cpu-ms".
descendants() {
  local p
  for p in $(pgrep -P "$1" 2>/dev/null || true); do echo "$p"; descendants "$p"; done
}
helper_cost() { # one line per thread of the given processes: "pid/tid switches cpu_ns"
  local p t
  for p in "$@"; do
    for t in /proc/"$p"/task/*; do
      [ -r "$t/schedstat" ] || continue
      echo "$p/${t##*/} $(awk '/ctxt_switches/ {s += $2} END {print s + 0}' "$t/status" 2>/dev/null) $(cut -d' ' -f1 "$t/schedstat" 2>/dev/null)"
    done
  done
}
# Sums the growth of threads present at both samples (a thread that ended took its figures).
helper_delta() {
  awk 'NR == FNR {sw[$1] = $2; ns[$1] = $3; next} ($1 in sw) && $2 != "" {dsw += $2 - sw[$1]; dns += $3 - ns[$1]}
       END {printf "%d %.1f\n", dsw, dns / 1e6}' "$1" "$2"
}
run_once() {
  local kind="$1" scenario="$2" out="$work/run.out" pid t0 pss=0 uss=0 n=0 p p_pss p_uss helpers=""
  : >"$out"
  t0=$(date +%s%N)
  if [ "$kind" = floor ]; then
    env $(home_env "$work/floor") KOV_PROBE_T0_NS="$t0" KOV_PROBE_SETTLE_MS=$((settle_s * 1000)) \
      KOV_PROBE_IDLE_MS=$((idle_s * 1000)) "$floor" "$work/chat.html" "$base/" >"$out" 2>"$work/run.err" &
  else
    local home="$work/in" item="" args=(--agent)
    if [ "$scenario" = signed-out ]; then home="$work/out" item="auth.view" args=(); fi
    env $(home_env "$home") TORVANE_LOCAL_QA=1 TORVANE_API_BASE_URL="$base" KOV_PROBE_T0_NS="$t0" \
      KOV_PROBE_ITEM="$item" KOV_PROBE_SETTLE_MS=$((settle_s * 1000)) KOV_PROBE_IDLE_MS=$((idle_s * 1000)) \
      "$client" "${args[@]}" >"$out" 2>"$work/run.err" &
  fi
  pid=$!
  local deadline=$((SECONDS + settle_s + idle_s + 60)) before="" 
  while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
    if [ -z "$helpers" ] && grep -q '^probe settled' "$out"; then
      helpers=$(descendants "$pid")
      for p in $pid $helpers; do
        # Read once: a helper that ends meanwhile is skipped, not counted half.
        read -r p_pss p_uss < <(awk '/^Pss:/ {pss += $2} /^Private_(Clean|Dirty):/ {uss += $2}
                                    END {if (NR) print pss + 0, uss + 0}' "/proc/$p/smaps_rollup" 2>/dev/null) || continue
        n=$((n + 1)) pss=$((pss + p_pss)) uss=$((uss + p_uss))
      done
      helper_cost $helpers >"$work/before"; before=1
    fi
    if [ -n "$before" ] && grep -q '^probe idle-end' "$out"; then break; fi
    sleep 0.05
  done
  local after=""
  [ -n "$before" ] && { helper_cost $helpers >"$work/after"; after=1; }
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # A run that never painted its content keeps its log, to be read: the report names it.
  if ! grep -q '^probe content-painted' "$out"; then
    local kept="$build/startup-unpainted-$kind-$scenario-$(date +%s).log"
    { cat "$out"; echo "--- stderr"; cat "$work/run.err"; } >"$kept" 2>/dev/null || true
    echo "unpainted $kept"
  fi
  sed -n 's/^probe //p' "$out"
  echo "mem-pss-kib $pss"
  echo "mem-uss-kib $uss"
  echo "processes $n"
  if [ -n "$after" ]; then
    read -r dsw dms < <(helper_delta "$work/before" "$work/after")
    echo "idle-helper-switches $dsw"
    echo "idle-helper-cpu-ms $dms"
  fi
}

value() { awk -v k="$1" '$1 == k {print $2; exit}' "$2"; }
median() { sort -g | awk '{a[NR]=$1} END {if (NR == 0) print "nan"; else if (NR % 2) print a[(NR+1)/2]; else printf "%.3f\n", (a[NR/2]+a[NR/2+1])/2}'; }

report() { # scenario figure label goal
  local scenario="$1" key="$2" label="$3" goal="$4" f c ratios="" fs="" cs="" i
  for i in $(seq 1 "$pairs"); do
    f=$(value "$key" "$work/$scenario.floor.$i"); c=$(value "$key" "$work/$scenario.client.$i")
    [ -n "$f" ] && [ -n "$c" ] || continue
    fs="$fs $f"; cs="$cs $c"
    ratios="$ratios $(awk -v a="$c" -v b="$f" 'BEGIN {if (b > 0) printf "%.3f", a / b; else print (a > 0 ? "inf" : "1")}')"
  done
  local fm cm rm
  fm=$(printf '%s\n' $fs | median); cm=$(printf '%s\n' $cs | median); rm=$(printf '%s\n' $ratios | median)
  printf '%-11s %-34s floor %10s  client %10s  ratio %6s  (pairs:%s)  goal %s\n' \
    "$scenario" "$label" "$fm" "$cm" "$rm" "$ratios" "$goal"
}

timers() { # scenario kind: the timer events of the last run, by receiver
  grep '^idle-timer ' "$work/$1.$2.$pairs" | sed "s/^idle-timer /  $2 idle timers: /" || true
}

scenarios="signed-in signed-out"
[ -n "$only" ] && scenarios="$only"
for scenario in $scenarios; do
  # One run of each first, unmeasured: the profiles, caches and the stand-in warm up.
  run_once floor "$scenario" >"$work/$scenario.warm-up.floor"; run_once client "$scenario" >"$work/$scenario.warm-up.client"
  for i in $(seq 1 "$pairs"); do
    run_once floor "$scenario" >"$work/$scenario.floor.$i"
    run_once client "$scenario" >"$work/$scenario.client.$i"
  done
done 2>/dev/null

for scenario in $scenarios; do
  target="first painted page"
  [ "$scenario" = signed-out ] && target="first painted sign-in gate"
  report "$scenario" window-frame-ms "first window frame (ms)" "<= 1.10"
  report "$scenario" content-painted-ms "$target (ms)" "<= 1.15"
  report "$scenario" mem-pss-kib "memory PSS, all processes (KiB)" "<= 1.10"
  report "$scenario" mem-uss-kib "memory unique, all processes (KiB)" "<= 1.10"
  report "$scenario" processes "processes" "no renderer nothing shows"
  report "$scenario" idle-gui-wakeups "idle GUI-thread wake-ups (${idle_s} s)" "none from our code"
  report "$scenario" idle-gui-cpu-ms "idle GUI-thread CPU (ms, ${idle_s} s)" "-"
  report "$scenario" idle-timer-events "idle GUI-thread timer events" "0 from our code"
  report "$scenario" idle-helper-switches "idle helper context switches" "-"
  report "$scenario" idle-helper-cpu-ms "idle helper CPU (ms)" "-"
  timers "$scenario" client
  timers "$scenario" floor
  grep -h '^unpainted ' "$work/$scenario".*.* 2>/dev/null | sed 's/^unpainted /  a run never painted its content; its log: /' || true
done
