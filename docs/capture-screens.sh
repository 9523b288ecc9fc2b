#!/bin/sh
# Prints three screens of the running reader as text pictures: the main menu,
# the topic list of THE SILVER LANTERN, and a scene page with its page marks.
# docs/screens.txt is this script's output:
#
#   docs/capture-screens.sh build-run/app/playreader build-run/plays > docs/screens.txt
#
# It builds nothing. The reader runs in tmux at 80 x 25 (a private server, no
# configuration) in a temporary folder holding copies of the play files, with
# the default colours; the screens are read with capture-pane.
set -eu

if [ $# -ne 2 ]; then
  echo "usage: $0 PLAYREADER PLAYS_FOLDER" >&2
  exit 64
fi
reader=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
plays=$2
[ -x "$reader" ] || { echo "$0: $1 is not a program" >&2; exit 66; }
[ -f "$plays/LANTERN.SCR" ] || { echo "$0: no LANTERN.SCR in $plays" >&2; exit 66; }
command -v tmux >/dev/null || { echo "$0: tmux is not installed" >&2; exit 69; }

folder=$(mktemp -d)
server=capture-screens-$$
tmx() { tmux -u -L "$server" -f /dev/null "$@"; }
cleanup() {
  tmx kill-server 2>/dev/null || true
  rm -rf "$folder"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP
cp "$plays"/*.SCR "$folder"/

unset NO_COLOR PLAYREADER_KEYTRACE TMUX TMUX_PANE
tmx new-session -d -x 80 -y 25 -s screens "cd '$folder' && exec '$reader'"

# Waits (at most 30 seconds) until the screen shows the text.
wait_for() {
  tries=0
  until tmx capture-pane -p -t screens | grep -qF -- "$1"; do
    tries=$((tries + 1))
    if [ $tries -gt 300 ]; then
      echo "$0: the reader never showed \"$1\"; the screen was:" >&2
      tmx capture-pane -p -t screens >&2
      exit 1
    fi
    sleep 0.1
  done
}

# Prints the screen down to its last row that is not blank.
picture() {
  echo "$1"
  echo
  tmx capture-pane -p -t screens | awk '{ rows[NR] = $0; if ($0 != "") last = NR }
    END { for (r = 1; r <= last; ++r) print rows[r] }'
  echo
}

wait_for "Plays Available"
wait_for "╚═══"  # the menu's last row: the whole menu is drawn
picture "The main menu:"

tmx send-keys -t screens Down Enter
wait_for "THE SILVER LANTERN-Quillmoor"
wait_for "╘═══"
picture "The topic list of THE SILVER LANTERN:"

# Act I, Scene 1, its second page: the marks in the bottom frame show that
# there are pages before and after.
tmx send-keys -t screens Down Enter
wait_for "ACT I, SCENE 1"
tmx send-keys -t screens NPage
wait_for "PgUp/PgDn"
picture "A scene page (Act I, Scene 1, page 2):"
