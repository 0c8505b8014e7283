#!/usr/bin/env bash
# Start-up benchmark: time from process start to the first painted frame, and the memory of
# all of a program's processes (main process and web engine helpers), for the client and
# for the floor (a bare QML window with one web view). Prints both and their ratio.
#
#   bench/startup.sh [runs]        (default 5 runs each; needs a display or QT_QPA_PLATFORM)
#
# Not part of the test suite. The client is started with an isolated home directory and an
# unreachable API base, so that no account or real service is involved.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KOV_BUILD_DIR:-$root/build}"
floor_build="$build/bench-floor"
runs="${1:-5}"
settle_s="${KOV_BENCH_SETTLE:-3}"

client="$build/src/kov-desktop"
[ -x "$client" ] || { echo "startup: build the client first (scripts/build)" >&2; exit 1; }
if [ ! -x "$floor_build/kov-startup-floor" ]; then
  cmake -S "$root/bench/floor" -B "$floor_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$floor_build" >/dev/null
fi
floor="$floor_build/kov-startup-floor"

if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

# Sum of PSS (falling back to RSS) in KiB over a process and all its descendants.
tree_memory_kib() {
  local pid="$1" total=0 p kib
  local pids
  pids="$pid $(pgrep -P "$pid" 2>/dev/null || true)"
  for p in $(pgrep -P "$pid" 2>/dev/null || true); do pids="$pids $(pgrep -P "$p" 2>/dev/null || true)"; done
  for p in $pids; do
    if [ -r "/proc/$p/smaps_rollup" ]; then
      kib=$(awk '/^Pss:/ {print $2; exit}' "/proc/$p/smaps_rollup")
    else
      kib=$(awk '/^VmRSS:/ {print $2; exit}' "/proc/$p/status" 2>/dev/null || echo 0)
    fi
    total=$((total + ${kib:-0}))
  done
  echo "$total"
}

# Runs one program once: prints "<ms to first frame> <KiB>".
measure() {
  local kind="$1" out home start pid first=""
  out="$(mktemp)"; home="$(mktemp -d)"
  start=$(date +%s%3N)
  if [ "$kind" = client ]; then
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
      XDG_RUNTIME_DIR="$home" TORVANE_API_BASE_URL="http://127.0.0.1:9" \
      QT_LOGGING_RULES="*.Lifecycle.info=true" "$client" >"$out" 2>&1 &
  else
    HOME="$home" "$floor" >"$out" 2>&1 &
  fi
  pid=$!
  for _ in $(seq 1 300); do
    first=$(grep -o 'first-frame epochMs=[0-9]*' "$out" | head -n1 | cut -d= -f2 || true)
    [ -n "$first" ] && break
    sleep 0.05
  done
  sleep "$settle_s"
  local kib
  kib=$(tree_memory_kib "$pid")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$out" "$home"
  [ -n "$first" ] || { echo "startup: $kind drew no frame" >&2; echo "0 0"; return; }
  echo "$((first - start)) $kib"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : int((a[NR/2]+a[NR/2+1])/2)}'; }

declare -a cms cmem fms fmem
for i in $(seq 1 "$runs"); do
  read -r ms kib < <(measure floor); fms+=("$ms"); fmem+=("$kib")
  read -r ms kib < <(measure client); cms+=("$ms"); cmem+=("$kib")
done
f_ms=$(printf '%s\n' "${fms[@]}" | median); f_kib=$(printf '%s\n' "${fmem[@]}" | median)
c_ms=$(printf '%s\n' "${cms[@]}" | median); c_kib=$(printf '%s\n' "${cmem[@]}" | median)

printf '%-8s %12s %14s\n' "" "first frame" "memory (PSS)"
printf '%-8s %9d ms %10d MiB\n' floor "$f_ms" $((f_kib / 1024))
printf '%-8s %9d ms %10d MiB\n' client "$c_ms" $((c_kib / 1024))
awk -v a="$c_ms" -v b="$f_ms" -v c="$c_kib" -v d="$f_kib" 'BEGIN {
  printf "ratio    time %.2f  memory %.2f  (target: at most 1.20)\n", (b ? a / b : 0), (d ? c / d : 0) }'
