#!/usr/bin/env bash
# ./run on a copy of the source tree: the first run builds the reader, scrtool
# and the sample plays in build-run/ with the tests off, saying so, while
# GoogleTest cannot be found and tmux cannot be run; a second run is silent;
# a changed play source is rebuilt with a word. The reader itself needs a
# terminal: with standard input from /dev/null every run ends with exit code 64.
#
#   run_script_test.sh SOURCE_DIR
set -eu -o pipefail
src=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/src" "$work/bin"
tar -C "$src" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$work/src" -xf -
# A configure that looks for GoogleTest fails with this toolchain file.
echo 'set(CMAKE_DISABLE_FIND_PACKAGE_GTest TRUE)' >"$work/no-gtest.cmake"
# A tmux that leaves a mark when anything runs it.
printf '#!/bin/sh\ntouch "%s/tmux-ran"\nexit 1\n' "$work" >"$work/bin/tmux"
chmod +x "$work/bin/tmux"

run() {
  set +e
  env CMAKE_TOOLCHAIN_FILE="$work/no-gtest.cmake" CMAKE_BUILD_PARALLEL_LEVEL=4 \
    PATH="$work/bin:$PATH" "$work/src/run" </dev/null >"$work/out" 2>"$work/err"
  status=$?
  set -e
  [ "$status" = 64 ] || { cat "$work/err" >&2; fail "run ended with $status, not 64"; }
  [ ! -s "$work/out" ] || fail "run wrote on standard output: $(cat "$work/out")"
  [ "$(tail -n 1 "$work/err")" = "playreader: standard input and output must be a terminal" ] ||
    fail "the reader's last line is missing: $(tail -n 3 "$work/err")"
}

run
[ "$(head -n 1 "$work/err")" = "building playreader, first time only …" ] ||
  fail "the first run does not say what it does: $(head -n 1 "$work/err")"
grep -q 'Linking CXX executable app/playreader' "$work/err" || fail "no build progress shown"
b="$work/src/build-run"
for f in app/playreader tools/scrtool plays/LANTERN.SCR plays/KESTREL.SCR; do
  [ -f "$b/$f" ] || fail "build-run/$f was not built"
done
grep -q '^PLAYREADER_TESTS:BOOL=OFF$' "$b/CMakeCache.txt" || fail "the tests are not off"
[ ! -e "$b/tests" ] && [ ! -e "$b/test_plays" ] || fail "test targets were configured"
[ ! -e "$work/tmux-ran" ] || fail "tmux was run"

run
[ "$(wc -l <"$work/err")" = 1 ] || fail "the second run is not silent: $(cat "$work/err")"

touch "$work/src/plays/lantern.play"
run
[ "$(head -n 1 "$work/err")" = "rebuilding playreader …" ] ||
  fail "a rebuild is not announced: $(cat "$work/err")"
grep -q 'Building play LANTERN.SCR' "$work/err" || fail "LANTERN.SCR was not rebuilt"

# Arguments go to the reader, from the folder ./run was started in.
out=$(cd "$work" && PATH="$work/bin:$PATH" "$work/src/run" --help </dev/null 2>"$work/err") ||
  fail "./run --help ended with $?: $(cat "$work/err")"
case $out in "usage: playreader"*) ;; *) fail "./run --help printed: $out" ;; esac
echo "ok"
