#!/usr/bin/env bash
# The bash completion of both programs, in a folder of sample files: a
# table of command lines and what completing their last word offers.
#   completion_test.sh SOURCE_DIR
set -eu
src=$(cd "$1" && pwd)
command -v bash >/dev/null || { echo "note: no bash, the completion is not tested"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch play.SCR other.scr source.play script.fountain notes.txt ledger.fountain ledger.txt
mkdir folder
fail=0
# CASE: the words (the last one being completed), then "--", then the offers sorted.
check() {
  local words=() offers
  while [ "$1" != "--" ]; do words+=("$1"); shift; done
  shift
  offers=$(bash -c '. "$0"; COMP_WORDS=("${@}"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1));
    _${COMP_WORDS[0]}; printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' \
    "$src/completion/playreader-completion.bash" "${words[@]}")
  if [ "$offers" != "$* " ] && ! { [ $# -eq 0 ] && [ "$offers" = " " ]; }; then
    echo "FAIL: ${words[*]}: offers '$offers', not '$* '" >&2
    fail=1
  fi
}
check scrtool "" -- --help --version build check dump import search speeches text view
check scrtool im -- import
check scrtool import "" -- folder ledger.fountain script.fountain
check scrtool import ledger. -- ledger.fountain
check scrtool import n -- notes.txt
check scrtool import f -- folder
check scrtool import --w -- --width
check scrtool import s.fountain --width "" --
check scrtool build "" -- folder source.play
check scrtool build source.play -o "" -- folder other.scr play.SCR
check scrtool dump play.SCR -o "" -- folder source.play
check scrtool search -c "" -- folder other.scr play.SCR
check scrtool speeches --t -- --tsv
check scrtool speeches --tsv "" -- folder other.scr play.SCR
check playreader "" -- folder other.scr play.SCR
check playreader --t -- --title
check playreader p -- play.SCR
[ $fail -eq 0 ] && echo ok
exit $fail
