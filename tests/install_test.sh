#!/usr/bin/env bash
# cmake --install into a temporary prefix, configured as the prefix of a
# build of its own: the programs, the sample plays, the documents and the
# manual pages land in their folders; the installed pages name the installed
# documents, the reader's page no folder that moves with the tree, pass
# groff's warnings and show with man -l; the installed reader, started in a
# folder without play files, says on stderr where the installed sample plays
# are; and once the tree is moved, the reader finds its sample plays there,
# named without a folder. Parts whose tool (groff, man, tmux) is missing are
# skipped with a note.
#
#   install_test.sh SOURCE_DIR
set -eu -o pipefail
src=$(cd "$1" && pwd)
work=$(mktemp -d)
server=install-test-$$
cleanup() {
  command -v tmux >/dev/null && tmux -L "$server" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "note: $*"; }

prefix="$work/prefix"
# No build type given: the build is Release.
cmake -S "$src" -B "$work/build" -G Ninja -DPLAYREADER_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX="$prefix" >"$work/log" 2>&1 || { cat "$work/log"; fail "configure"; }
CMAKE_BUILD_PARALLEL_LEVEL=4 cmake --build "$work/build" >>"$work/log" 2>&1 ||
  { tail -n 40 "$work/log"; fail "build"; }
cmake --install "$work/build" >>"$work/log" 2>&1 || { tail -n 20 "$work/log"; fail "install"; }

grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$work/build/CMakeCache.txt" ||
  fail "a build without a build type is not Release"

plays="$prefix/share/playreader/plays"
# The play files and the sample script, and nothing of the build beside them.
stray=$(find "$plays" -mindepth 1 ! -name '*.SCR' ! -name salt_road.fountain | head -n 3)
[ -z "$stray" ] || fail "the installed plays folder holds more than the samples: $stray"
docs="$prefix/share/doc/playreader"
man1="$prefix/share/man/man1"
for f in bin/playreader bin/scrtool share/playreader/plays/LANTERN.SCR \
  share/playreader/plays/KESTREL.SCR share/playreader/plays/SALT_ROAD.SCR \
  share/playreader/plays/salt_road.fountain \
  share/doc/playreader/play-source-format.md share/doc/playreader/fountain-import.md \
  share/doc/playreader/play-file-format.md share/doc/playreader/terminal.md \
  share/doc/playreader/README.md share/man/man1/playreader.1 share/man/man1/scrtool.1 \
  share/bash-completion/completions/playreader share/bash-completion/completions/scrtool; do
  [ -f "$prefix/$f" ] || fail "$f was not installed"
done
grep -qF "$docs/play-source-format.md" "$man1/scrtool.1" ||
  fail "scrtool.1 does not name the installed source format"
! grep -qF "$prefix" "$man1/playreader.1" || fail "playreader.1 names a folder of the prefix"
! grep -q '/usr/local/share' "$man1/playreader.1" "$man1/scrtool.1" ||
  fail "an installed page names /usr/local"

if command -v groff >/dev/null; then
  for page in playreader.1 scrtool.1; do
    out=$(groff -ww -man -z "$man1/$page" 2>&1)
    [ -z "$out" ] || fail "groff warns about $page: $out"
  done
else
  note "groff is missing: the pages are not linted"
fi

if command -v man >/dev/null; then
  shown=$(MANPAGER=cat MANWIDTH=80 man -l "$man1/playreader.1" 2>/dev/null)
  for part in "playreader - full-screen reader" "EXIT STATUS" "NO_COLOR" "sample plays folder"; do
    grep -qF -- "$part" <<<"$shown" || fail "man -l playreader.1 does not show '$part'"
  done
  shown=$(MANPAGER=cat MANWIDTH=80 man -l "$man1/scrtool.1" 2>/dev/null)
  for part in "scrtool - build, dump, check" "scrtool view" "$docs/play-source-format.md"; do
    grep -qF -- "$part" <<<"$shown" || fail "man -l scrtool.1 does not show '$part'"
  done
else
  note "man is missing: the pages are not shown"
fi

if command -v tmux >/dev/null; then
  mkdir "$work/empty"
  tmux -L "$server" -f /dev/null new-session -d -x 80 -y 25 -c "$work/empty" \
    "'$prefix/bin/playreader' 2>'$work/stderr'; echo \$? >'$work/status'; sleep 30"
  for _ in $(seq 300); do [ -s "$work/status" ] && break; sleep 0.1; done
  [ -s "$work/status" ] || fail "the installed reader did not end"
  [ "$(cat "$work/status")" = 1 ] || fail "the installed reader ended with $(cat "$work/status")"
  want="playreader: no play file of the catalogue in $(cd "$work/empty" && pwd -P) (its names: CATALOGUE in playreader(1); playreader FILE.SCR opens any play file); the sample plays are in $plays"
  [ "$(cat "$work/stderr")" = "$want" ] || fail "stderr reads '$(cat "$work/stderr")', not '$want'"
else
  note "tmux is missing: the installed reader is not run"
fi

# --help names the folders of the copy, found from its own place: those of
# the prefix, and once the prefix is moved, those of the new place.
help=$("$prefix/bin/playreader" --help) || fail "playreader --help failed"
grep -qF "Sample plays: $plays" <<<"$help" || fail "--help does not name $plays: $help"
mv "$prefix" "$work/moved"
help=$("$work/moved/bin/playreader" --help) || fail "the moved playreader --help failed"
grep -qF "Sample plays: $work/moved/share/playreader/plays" <<<"$help" ||
  fail "the moved copy's --help does not name its plays: $help"
grep -qF "man -l $work/moved/share/man/man1/playreader.1" <<<"$help" ||
  fail "the moved copy's --help does not name its manual: $help"
help=$("$work/moved/bin/scrtool" --help) || fail "the moved scrtool --help failed"
grep -qF "The source format: $work/moved/share/doc/playreader/play-source-format.md" <<<"$help" ||
  fail "the moved scrtool's --help does not name the source format: $help"

# The moved reader, given a sample play's name alone in a folder without it,
# opens it from the moved tree: its topic list, and Esc there ends with 0.
if command -v tmux >/dev/null; then
  rm -f "$work/status"
  tmux -L "$server" -f /dev/null new-session -d -s moved -x 80 -y 25 -c "$work/empty" \
    "'$work/moved/bin/playreader' SALT_ROAD.SCR 2>'$work/stderr'; echo \$? >'$work/status'; sleep 30"
  for _ in $(seq 300); do
    tmux -L "$server" capture-pane -p -t moved | grep -q "Next Act/Scene" && break
    [ -s "$work/status" ] && break
    sleep 0.1
  done
  tmux -L "$server" capture-pane -p -t moved | grep -q "Next Act/Scene" ||
    fail "the moved reader did not show SALT_ROAD.SCR: $(cat "$work/stderr")"
  tmux -L "$server" send-keys -t moved Escape
  for _ in $(seq 300); do [ -s "$work/status" ] && break; sleep 0.1; done
  [ "$(cat "$work/status" 2>/dev/null)" = 0 ] ||
    fail "the moved reader ended with '$(cat "$work/status" 2>/dev/null)': $(cat "$work/stderr")"
fi
echo ok
