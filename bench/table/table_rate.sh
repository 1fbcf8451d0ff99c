#!/usr/bin/env bash
# The rate of `traceloom-cli table` over an archive, each format beside the
# decoder's own rate over the same files (read and decode, nothing written):
# the median wall and processor time of three runs, files per second (by the
# processor time, which the machine's other work inflates least) and the
# largest peak memory.
#   bench/table/table_rate.sh BUILD_DIR [COPIES]
#       COPIES (1000) files made by copying the corpus's revision-2 traces in
#       turn under numbered names into nested folders; they share their fibre
#       IDs, so none pairs
#   bench/table/table_rate.sh BUILD_DIR pairs [FIBRES]
#       FIBRES (5000) fibres shot from both ends (bench/app/cable_set.mjs), so
#       every line is a pair, analysed as it is printed
# TRACELOOM_CLI=PATH measures that traceloom-cli instead of BUILD_DIR's.
set -euo pipefail
build=$1
root="$(cd "$(dirname "$0")/../.." && pwd)"
cli="${TRACELOOM_CLI:-$build/traceloom-cli}"
decoder="$build/bench/decode_files"

archive=$(mktemp -d)
trap 'rm -rf "$archive"' EXIT
if [[ "${2:-}" == pairs ]]; then
  files=$((2 * ${3:-5000}))
  node "$root/bench/app/cable_set.mjs" "${3:-5000}" "$archive" >/dev/null 2>&1
  what="$((files / 2)) fibres shot from both ends"
else
  files=${2:-1000}
  traces=()
  for file in "$root"/tests/corpus/*; do
    [[ -f "$file" ]] || continue  # the cable sample's folder is a job of its own
    case "$(basename "$file")" in rev1_*|README.md) ;; *) traces+=("$file") ;; esac
  done
  for ((i = 0; i < files; i++)); do
    source=${traces[i % ${#traces[@]}]}
    folder="$archive/cable-$((i / 100))"
    mkdir -p "$folder"
    cp "$source" "$folder/fibre-$i-$(basename "$source")"
  done
  what="$files copies of ${#traces[@]} traces"
fi
size=$(du -sb "$archive" | cut -f1)
echo "table: $what, $((size / 1024 / 1024)) MiB, cache warmed, load average $(cut -d' ' -f1-3 /proc/loadavg)"
find "$archive" -type f -exec cat {} + >/dev/null

measure() {  # label command...: the medians of three runs, the largest peak
  local label=$1; shift
  local report; report=$(mktemp)
  local runs=()
  for _ in 1 2 3; do
    /usr/bin/time -f '%e %U %S %M' -o "$report" "$@" >/dev/null || true
    runs+=("$(cat "$report")")
  done
  rm -f "$report"
  local wall cpu peak
  wall=$(printf '%s\n' "${runs[@]}" | awk '{ print $1 }' | sort -n | sed -n 2p)
  cpu=$(printf '%s\n' "${runs[@]}" | awk '{ print $2 + $3 }' | sort -n | sed -n 2p)
  peak=$(printf '%s\n' "${runs[@]}" | awk '{ print $4 }' | sort -n | tail -1)
  awk -v l="$label" -v n="$files" -v w="$wall" -v s="$cpu" -v p="$peak" 'BEGIN {
    printf "  %-24s %6.2f s wall %6.2f s cpu %8.0f files/s  peak %5.1f MiB\n", l, w, s, (s > 0 ? n / s : 0), p / 1024 }'
}
measure "decoder (read + decode)" "$decoder" "$archive"
measure "table --format csv" "$cli" table --format csv "$archive"
measure "table --format jsonl" "$cli" table --format jsonl "$archive"
