#!/usr/bin/env bash
# Speaks the reference texts of references.tsv (all, or only the names given) with espeak-ng
# and writes each, resampled to 16 kHz mono 16-bit, as <name>.wav in the output folder
# (default: this folder). Each file ends with 0.8 s of silence, so that a recogniser's
# end-of-speech detection has room to fire. sox runs with -R: without it, its dither is random
# and the fixtures (and every word error rate measured on them) differ from run to run.
#
#   tests/data/voice/generate.sh [output-folder [name...]]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-$here}"
shift || true
wanted=" $* "
mkdir -p "$out"
command -v espeak-ng >/dev/null || { echo "generate: espeak-ng is missing (scripts/setup)" >&2; exit 1; }
command -v sox >/dev/null || { echo "generate: sox is missing (scripts/setup)" >&2; exit 1; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
while IFS=$'\t' read -r name text; do
  [ -n "$name" ] || continue
  [ "$wanted" = "  " ] || [[ "$wanted" == *" $name "* ]] || continue
  espeak-ng -v en-us -s 150 -w "$tmp/$name.wav" "$text"
  sox -R -q "$tmp/$name.wav" -r 16000 -c 1 -b 16 -e signed-integer "$out/$name.wav" pad 0 0.8
done < "$here/references.tsv"
