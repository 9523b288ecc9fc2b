#!/usr/bin/env bash
# Builds the play file, Fountain import and key decoder fuzz targets with clang++ and libFuzzer (AddressSanitizer
# and UndefinedBehaviorSanitizer on) into build-fuzz/, seeds a corpus from the
# sample plays and a few hand-made files, and fuzzes for a bounded time.
# Fails on any crash, leak, sanitizer report or broken check, and when it
# finds no sample play to seed from; prints one summary line otherwise. Without clang++ (or its libFuzzer) it says so and
# succeeds.
#
# The play file and import targets fuzz small inputs: the sample plays cut
# into one topic (or part of one) a seed, the sample scripts into pieces at
# blank lines, so that each target tries thousands of inputs a second, and their
# heavy checks run on a sample of the inputs (fuzz/deep_check_sample.h).
# After each of the two runs the whole corpus it found, and the whole sample
# plays or scripts, are replayed with every check on every input.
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
# to replay it (build-fuzz/fountain_import_fuzzer FILE for an imported script;
# PLAYREADER_FUZZ_DEEP=1 before it for one the replay with every check found).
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
# its build folder), else built here from their sources with a built scrtool,
# each cut into its topics; then the hand-made ones. Finding no sample play
# at all is an error: the fuzzing would start far from any real file without
# a word.
samples_dir="$build/samples"
seeds="$build/seeds"
corpus="$build/corpus"
artifacts="$build/artifacts"
rm -rf "$samples_dir" "$seeds" "$corpus" "$artifacts"
mkdir -p "$samples_dir" "$seeds" "$corpus" "$artifacts"
shopt -s nullglob
samples=0
for f in "$repo"/build*/plays/*.SCR "$repo"/build*/test_plays/*.SCR; do
  case $f in "$build"/*) continue ;; esac
  name=$(basename "$f")
  [ -e "$samples_dir/$name" ] && continue
  cp "$f" "$samples_dir/$name"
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
      out="$samples_dir/$(echo "$stem" | tr '[:lower:]' '[:upper:]').SCR"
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
# Inputs up to 4 KB: each topic of a sample play cut out as a play of its
# own, a longer one as plays of its parts (cut at line ends). The whole
# sample plays are read in the replay after the run.
play_max_len=4096
if ! "$build/make_seeds" "$seeds" --longest "$play_max_len" "$samples_dir"/*.SCR; then
  echo "fuzz: the seeds could not be written from the sample plays in $samples_dir" >&2
  exit 1
fi
cut_topics=$(find "$seeds" -type f -name '*-topic-*.SCR' | wc -l)

# Ends the script for a finding of fuzz target $1 (its label $2): exit status
# $3, log $4, after $5 runs; prints what the log says and where the input is,
# and how to replay it (the environment for that in $6).
report_finding() {
  local target=$1 label=$2 status=$3 log=$4 done_runs=$5 environment=${6:-} artifact
  grep -E 'ERROR|WARNING|check failed|memory in use|SUMMARY|runtime error|#[0-9]+ +in ' "$log" |
    head -n 30 >&2 || true
  artifact=$(find "$artifacts" -type f | head -n 1)
  echo "fuzz: $label FAILED (exit $status) after ${done_runs:-?} runs; input: ${artifact:-none saved};" \
    "log: $log; replay: $environment$build/$target ${artifact:-FILE}" >&2
  exit 1
}

# Runs fuzz target $1 (its label in messages $2) for $3 seconds on corpus
# $6 and seeds $7, inputs up to $4 bytes, $5 seconds each; sets runs, rate
# (inputs a second), coverage and corpus_size from its final statistics. On
# any finding it ends the script.
run_target() {
  local target=$1 label=$2 time=$3 max_len=$4 timeout=$5 corpus_dir=$6 seed_dir=$7
  local log="$build/$target.log" status=0
  # shellcheck disable=SC2086  # PLAYREADER_FUZZ_ARGS is a list of options
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/$target" -seed=1 -max_total_time="$time" -max_len="$max_len" \
    -rss_limit_mb=2048 -timeout="$timeout" -print_final_stats=1 \
    -artifact_prefix="$artifacts/" ${PLAYREADER_FUZZ_ARGS:-} \
    "$corpus_dir" "$seed_dir" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  local done_line
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)
  coverage=$(echo "$done_line" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
  corpus_size=$(echo "$done_line" | sed -n 's/.* corp: \([0-9]*\).*/\1/p')
  [ "$status" -eq 0 ] || report_finding "$target" "$label" "$status" "$log" "$runs"
}

# Runs every input of the folders after $3 once through fuzz target $1 (its
# label $2), whole and with every check on every input, $3 seconds at most
# each; sets replayed to their number. On any finding it ends the script.
replay_with_every_check() {
  local target=$1 label=$2 timeout=$3
  shift 3
  local log="$build/$target-replay.log" status=0 scratch="$build/$target-replay"
  # libFuzzer writes inputs that add coverage into its first folder: a scratch one.
  rm -rf "$scratch"
  mkdir -p "$scratch"
  PLAYREADER_FUZZ_DEEP=1 ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/$target" -runs=0 -max_len=262144 -rss_limit_mb=2048 -timeout="$timeout" \
    -artifact_prefix="$artifacts/" "$scratch" "$@" >"$log" 2>&1 || status=$?
  rm -rf "$scratch"
  replayed=$(sed -n "s/^INFO: seed corpus: files: \([0-9]*\).*/\1/p" "$log" | tail -n 1)
  [ "$status" -eq 0 ] || report_finding "$target" "$label (replay with every check)" "$status" \
    "$log" "${replayed:-?}" "PLAYREADER_FUZZ_DEEP=1 "
}

run_target play_file_fuzzer "play file" "$seconds" "$play_max_len" 20 "$corpus" "$seeds"
replay_with_every_check play_file_fuzzer "play file" 20 "$corpus" "$samples_dir"
seed_count=$(find "$seeds" -type f | wc -l)
echo "fuzz: play file ${runs:-?} runs in ${seconds} s (${rate:-?} a second), no crash ($seed_count" \
  "seeds of which $cut_topics cut from $samples sample plays, coverage ${coverage:-?} edges," \
  "corpus ${corpus_size:-?}; ${replayed:-?} inputs of the corpus and the whole sample plays" \
  "replayed with every check)"

# The Fountain importer: seeds are the sample scripts cut into pieces at
# blank lines and a few small ones, each after the byte that picks the
# options (bits 0-1 the width 20, 40, 54 or 80, bit 2 notes kept, bit 3
# missing characters replaced), the pieces taking the sixteen in turn. The
# whole scripts, after two of those bytes, are read in the replay after the
# run.
import_max_len=2048
import_seeds="$build/import-seeds"
import_samples="$build/import-samples"
import_corpus="$build/import-corpus"
rm -rf "$import_seeds" "$import_samples" "$import_corpus"
mkdir -p "$import_seeds" "$import_samples" "$import_corpus"

# Cuts script $1 at blank lines into pieces of at most $2 bytes (a paragraph
# longer than that stands alone), written as $3-001, $3-002 and so on.
cut_script() {
  LC_ALL=C awk -v limit="$2" -v out="$3" '
    function flush(  f) {
      if (size == 0) return
      f = sprintf("%s-%03d", out, ++pieces)
      printf "%s", piece > f
      close(f)
      piece = ""
      size = 0
    }
    function add_paragraph() {
      if (size > 0 && size + paragraph_size > limit) flush()
      piece = piece paragraph
      size += paragraph_size
      paragraph = ""
      paragraph_size = 0
    }
    /^[ \t\r]*$/ { add_paragraph(); piece = piece $0 "\n"; size += length($0) + 1; next }
    { paragraph = paragraph $0 "\n"; paragraph_size += length($0) + 1 }
    END { add_paragraph(); flush() }
  ' "$1"
}

scripts=0
pieces=0
for src in "$repo"/plays/*.fountain; do
  stem=$(basename "$src" .fountain)
  { printf '\x03'; cat "$src"; } >"$import_samples/$stem-80"
  { printf '\x0c'; cat "$src"; } >"$import_samples/$stem-20-notes-replace"
  rm -rf "$build/import-pieces"
  mkdir -p "$build/import-pieces"
  cut_script "$src" $((import_max_len - 1)) "$build/import-pieces/$stem"
  for piece in "$build"/import-pieces/*; do
    { printf '%b' "\\0$(printf %o $((pieces % 16)))"; cat "$piece"; } \
      >"$import_seeds/$(basename "$piece")"
    pieces=$((pieces + 1))
  done
  rm -rf "$build/import-pieces"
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
run_target fountain_import_fuzzer "Fountain import" "$import_seconds" "$import_max_len" 20 \
  "$import_corpus" "$import_seeds"
replay_with_every_check fountain_import_fuzzer "Fountain import" 20 "$import_corpus" \
  "$import_samples"
import_seed_count=$(find "$import_seeds" -type f | wc -l)
echo "fuzz: Fountain import ${runs:-?} runs in ${import_seconds} s (${rate:-?} a second), no crash" \
  "($import_seed_count seeds of which $pieces pieces of $scripts sample scripts, coverage" \
  "${coverage:-?} edges, corpus ${corpus_size:-?}; ${replayed:-?} inputs of the corpus and the" \
  "whole sample scripts replayed with every check)"

# The key decoder: seeds are a few reads of what terminals send (each read
# prefixed by its length nibble and a pause byte, as the target takes them).
key_seeds="$build/key-seeds"
key_corpus="$build/key-corpus"
rm -rf "$key_seeds" "$key_corpus"
mkdir -p "$key_seeds" "$key_corpus"
printf '\x02\x00\x1bOP\x05\x00\x1b[1;3P' >"$key_seeds/function-keys"
printf '\x00\x00\x1b\x00\xff\x1b\x03\x00\x1b[A' >"$key_seeds/esc-timeout"
printf '\x06\x00\x1b[11~a\xc3\xa9\x01\x10\x1b' >"$key_seeds/rxvt-utf8"
run_target key_decoder_fuzzer "key decoder" "$key_seconds" 4096 10 "$key_corpus" "$key_seeds"
echo "fuzz: key decoder ${runs:-?} runs in ${key_seconds} s (${rate:-?} a second), no crash"
