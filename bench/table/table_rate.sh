#!/usr/bin/env bash
# The rate of `traceloom-cli table` over an archive: COPIES files made by
# copying the corpus's revision-2 traces in turn under numbered names into
# nested folders, then the table printed as CSV and as JSON lines, each beside
# the decoder's own rate over the same files (read and decode, nothing
# written). Prints the median wall time of three runs, files per second and
# the peak memory.
#   bench/table/table_rate.sh BUILD_DIR [COPIES]
set -euo pipefail
build=$1
copies=${2:-1000}
root="$(cd "$(dirname "$0")/../.." && pwd)"
cli="$build/traceloom-cli"
decoder="$build/bench/decode_files"

archive=$(mktemp -d)
trap 'rm -rf "$archive"' EXIT
traces=()
for file in "$root"/tests/corpus/*; do
  [[ -f "$file" ]] || continue  # the cable sample's folder is a job of its own
  case "$(basename "$file")" in rev1_*|README.md) ;; *) traces+=("$file") ;; esac
done
for ((i = 0; i < copies; i++)); do
  source=${traces[i % ${#traces[@]}]}
  folder="$archive/cable-$((i / 100))"
  mkdir -p "$folder"
  cp "$source" "$folder/fibre-$i-$(basename "$source")"
done
size=$(du -sb "$archive" | cut -f1)
echo "table: $copies copies of ${#traces[@]} traces, $((size / 1024)) KiB, cache warmed"
cat "$archive"/*/* >/dev/null

measure() {  # label command...: the median of three runs, the largest peak
  local label=$1; shift
  local report; report=$(mktemp)
  local runs=()
  for _ in 1 2 3; do
    /usr/bin/time -f '%e %M' -o "$report" "$@" >/dev/null || true
    runs+=("$(cat "$report")")
  done
  rm -f "$report"
  printf '%s\n' "${runs[@]}" | sort -n | awk -v l="$label" -v n="$copies" '
    { seconds[NR] = $1; if ($2 > peak) peak = $2 }
    END { s = seconds[2]; printf "  %-24s %6.2f s  %8.0f files/s  peak %5.1f MiB\n", l, s, (s > 0 ? n / s : 0), peak / 1024 }'
}
measure "decoder (read + decode)" "$decoder" "$archive"
measure "table --format csv" "$cli" table --format csv "$archive"
measure "table --format jsonl" "$cli" table --format jsonl "$archive"
