#!/usr/bin/env bash
# Builds the play file, Fountain import and key decoder fuzz targets with clang++ and libFuzzer (AddressSanitizer
# and UndefinedBehaviorSanitizer on) into build-fuzz/, seeds a corpus from the
# sample plays and a few hand-made files, and fuzzes for a bounded time.
# Fails on any crash, leak, sanitizer report or broken check, and when it
# finds no sample play to seed from; prints one summary line otherwise. Without clang++ (or its libFuzzer) it says so and
# succeeds.
#
# Settings (environment):
#   PLAYREADER_FUZZ_SECONDS  fuzzing time of the play file target, default 30
#   PLAYREADER_FUZZ_IMPORT_SECONDS  fuzzing time of the Fountain import target, default 20
#   PLAYREADER_FUZZ_KEY_SECONDS  fuzzing time of the key decoder target, default 10
#   PLAYREADER_FUZZ_BUILD    build folder, default build-fuzz in the repo
#   PLAYREADER_FUZZ_ARGS     more libFuzzer options, appended
#
# A crash leaves its input in build-fuzz/artifacts/; run
#   build-fuzz/play_file_fuzzer FILE
# to replay it (build-fuzz/fountain_import_fuzzer FILE for an imported script).
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
seconds=${PLAYREADER_FUZZ_SECONDS:-30}
import_seconds=${PLAYREADER_FUZZ_IMPORT_SECONDS:-20}
key_seconds=${PLAYREADER_FUZZ_KEY_SECONDS:-10}
build=${PLAYREADER_FUZZ_BUILD:-$repo/build-fuzz}

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found, fuzzing skipped (Debian package clang)"
  exit 0
fi
mkdir -p "$build"
probe="$build/libfuzzer-probe"
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
  clang++ -x c++ -fsanitize=fuzzer - -o "$probe" >/dev/null 2>&1; then
  rm -f "$probe"
  echo "fuzz: clang++ has no libFuzzer, fuzzing skipped (Debian package libclang-rt-dev)"
  exit 0
fi
rm -f "$probe"

log="$build/build.log"
if ! { cmake -S "$repo/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ &&
  cmake --build "$build"; } >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "fuzz: building the fuzz target failed (whole log: $log)" >&2
  exit 1
fi

# Seeds: the sample plays of any build of the repo (plays/ and test_plays/ of
# its build folder), else built here from their sources with a built scrtool;
# then the hand-made ones. Finding no sample play at all is an error: the
# fuzzing would start far from any real file without a word.
seeds="$build/seeds"
corpus="$build/corpus"
artifacts="$build/artifacts"
rm -rf "$seeds" "$corpus" "$artifacts"
mkdir -p "$seeds" "$corpus" "$artifacts"
shopt -s nullglob
samples=0
for f in "$repo"/build*/plays/*.SCR "$repo"/build*/test_plays/*.SCR; do
  case $f in "$build"/*) continue ;; esac
  name=$(basename "$f")
  [ -e "$seeds/$name" ] && continue
  cp "$f" "$seeds/$name"
  samples=$((samples + 1))
done
if [ "$samples" -eq 0 ]; then
  scrtool=
  for t in "$repo"/build*/tools/scrtool; do
    case $t in "$build"/*) continue ;; esac
    if [ -x "$t" ]; then
      scrtool=$t
      break
    fi
  done
  if [ -n "$scrtool" ]; then
    for src in "$repo"/plays/*.play "$repo"/tests/plays/*.play; do
      stem=$(basename "$src" .play)
      out="$seeds/$(echo "$stem" | tr '[:lower:]' '[:upper:]').SCR"
      if "$scrtool" build "$src" -o "$out" >/dev/null 2>&1; then
        samples=$((samples + 1))
      else
        rm -f "$out"
      fi
    done
  fi
fi
if [ "$samples" -eq 0 ]; then
  echo "fuzz: no sample play found (build*/plays/*.SCR, build*/test_plays/*.SCR) and none" \
    "built (no scrtool in a build folder): build the repository first, e.g. with ./test" >&2
  exit 1
fi
"$build/make_seeds" "$seeds"

run_log="$build/fuzz.log"
status=0
# shellcheck disable=SC2086  # PLAYREADER_FUZZ_ARGS is a list of options
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/play_file_fuzzer" -seed=1 -max_total_time="$seconds" -max_len=262144 \
  -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 \
  -artifact_prefix="$artifacts/" ${PLAYREADER_FUZZ_ARGS:-} \
  "$corpus" "$seeds" >"$run_log" 2>&1 || status=$?

runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run_log" | tail -n 1)
done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$run_log" | tail -n 1 || true)
coverage=$(echo "$done_line" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
corpus_size=$(echo "$done_line" | sed -n 's/.* corp: \([0-9]*\).*/\1/p')
seed_count=$(find "$seeds" -type f | wc -l)

if [ "$status" -ne 0 ]; then
  grep -E 'ERROR|WARNING|check failed|memory in use|SUMMARY|runtime error|#[0-9]+ +in ' "$run_log" |
    head -n 30 >&2 || true
  artifact=$(find "$artifacts" -type f | head -n 1)
  echo "fuzz: FAILED (exit $status) after ${runs:-?} runs; input: ${artifact:-none saved};" \
    "log: $run_log; replay: $build/play_file_fuzzer ${artifact:-FILE}" >&2
  exit 1
fi
echo "fuzz: ${runs:-?} runs in ${seconds} s, no crash ($seed_count seeds of which $samples" \
  "sample plays, coverage ${coverage:-?} edges, corpus ${corpus_size:-?})"

# The Fountain importer: seeds are the sample scripts and a few small ones,
# each after the byte that picks the options (bits 0-1 the width 20, 40, 54
# or 80, bit 2 notes kept, bit 3 missing characters replaced).
import_seeds="$build/import-seeds"
import_corpus="$build/import-corpus"
rm -rf "$import_seeds" "$import_corpus"
mkdir -p "$import_seeds" "$import_corpus"
scripts=0
for src in "$repo"/plays/*.fountain; do
  stem=$(basename "$src" .fountain)
  { printf '\x03'; cat "$src"; } >"$import_seeds/$stem-80"
  { printf '\x0c'; cat "$src"; } >"$import_seeds/$stem-20-notes-replace"
  scripts=$((scripts + 1))
done
if [ "$scripts" -eq 0 ]; then
  echo "fuzz: no sample script found (plays/*.fountain) to seed the import target from" >&2
  exit 1
fi
printf '\x03Title: The Gull Ledger\nAuthor: Ona Pelt\nContact:\n    The Quay Shed\n\tHarrowmouth\n\nINT. SHED - DAY\n\nNets.\n' \
  >"$import_seeds/title-page"
printf '\x01EXT. LIGHT YARD #4A# - NIGHT\n\nRain on the slates.\n\n.THE BELL LOFT\n\nA rope swings.\n' \
  >"$import_seeds/headings"
printf '\x02INT. OVEN ROOM - DAWN\n\nTOBIN\n(quietly)\nThe loaves are *burnt* again.\n  \nAnd **I** said so.\n\nWREN (V.O.)\nThen _eat_ them.\n\nCUT TO:\n' \
  >"$import_seeds/speech"
printf '\x00INT. STAIRS - NIGHT\n\nOSKA\nUp!\n\nPIM ^\nDown!\n\n~A stair for going,\n~a stair for coming.\n' \
  >"$import_seeds/dual-lyrics"
printf '\x07# ACT ONE\n\n## The mill\n\n= Where the wheel stops.\n\nA wheel [[louder here]] turns.\n\n/* a scene\n\nleft out */\n\n===\n\n> THE END <\n' \
  >"$import_seeds/outline-notes"
printf '\x0b@mara\nHello\\*there\\* \xe2\x80\x9cfriend\xe2\x80\x9d \xe2\x80\x94 ok\xe2\x80\xa6\r\n\r\n!SHOUT.\r\n' \
  >"$import_seeds/forced-crlf"
printf '\x03\xef\xbb\xbfINT. BARN - DAY\n\nA cart\xff\xfe with \xc3 a wheel.\n' >"$import_seeds/not-utf8"
printf '\x03INT. BRIDGE - DAY\n\nJAN\nKo\xc5\x82 mira\xc5\x84, \xc5\x81adi.\n' >"$import_seeds/missing-glyph"
printf '\x0bINT. BRIDGE - DAY\n\nJAN\nKo\xc5\x82 mira\xc5\x84, \xc5\x81adi.\n' >"$import_seeds/missing-glyph-replaced"
import_log="$build/import-fuzz.log"
status=0
# shellcheck disable=SC2086  # PLAYREADER_FUZZ_ARGS is a list of options
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/fountain_import_fuzzer" -seed=1 -max_total_time="$import_seconds" -max_len=65536 \
  -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 -artifact_prefix="$artifacts/" \
  ${PLAYREADER_FUZZ_ARGS:-} "$import_corpus" "$import_seeds" >"$import_log" 2>&1 || status=$?
import_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$import_log" | tail -n 1)
import_done=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$import_log" | tail -n 1 || true)
import_coverage=$(echo "$import_done" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
import_corpus_size=$(echo "$import_done" | sed -n 's/.* corp: \([0-9]*\).*/\1/p')
import_seed_count=$(find "$import_seeds" -type f | wc -l)
if [ "$status" -ne 0 ]; then
  grep -E 'ERROR|WARNING|check failed|SUMMARY|runtime error|#[0-9]+ +in ' "$import_log" |
    head -n 30 >&2 || true
  artifact=$(find "$artifacts" -type f | head -n 1)
  echo "fuzz: Fountain import FAILED (exit $status) after ${import_runs:-?} runs; input:" \
    "${artifact:-none saved}; log: $import_log; replay: $build/fountain_import_fuzzer" \
    "${artifact:-FILE}" >&2
  exit 1
fi
echo "fuzz: Fountain import ${import_runs:-?} runs in ${import_seconds} s, no crash" \
  "($import_seed_count seeds of which $scripts sample scripts, coverage ${import_coverage:-?}" \
  "edges, corpus ${import_corpus_size:-?})"

# The key decoder: seeds are a few reads of what terminals send (each read
# prefixed by its length nibble and a pause byte, as the target takes them).
key_seeds="$build/key-seeds"
key_corpus="$build/key-corpus"
rm -rf "$key_seeds" "$key_corpus"
mkdir -p "$key_seeds" "$key_corpus"
printf '\x02\x00\x1bOP\x05\x00\x1b[1;3P' >"$key_seeds/function-keys"
printf '\x00\x00\x1b\x00\xff\x1b\x03\x00\x1b[A' >"$key_seeds/esc-timeout"
printf '\x06\x00\x1b[11~a\xc3\xa9\x01\x10\x1b' >"$key_seeds/rxvt-utf8"
key_log="$build/key-fuzz.log"
status=0
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/key_decoder_fuzzer" -seed=1 -max_total_time="$key_seconds" -max_len=4096 \
  -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 -artifact_prefix="$artifacts/" \
  "$key_corpus" "$key_seeds" >"$key_log" 2>&1 || status=$?
key_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$key_log" | tail -n 1)
if [ "$status" -ne 0 ]; then
  grep -E 'ERROR|check failed|SUMMARY|runtime error|#[0-9]+ +in ' "$key_log" | head -n 30 >&2 || true
  echo "fuzz: key decoder FAILED (exit $status) after ${key_runs:-?} runs; log: $key_log;" \
    "inputs in $artifacts" >&2
  exit 1
fi
echo "fuzz: key decoder ${key_runs:-?} runs in ${key_seconds} s, no crash"
