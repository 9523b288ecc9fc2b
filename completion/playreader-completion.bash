# Bash completion for playreader and scrtool, one file for both: it is
# installed under each program's name, where bash-completion looks.

# The folders and the files with one of the extensions given, that begin with $1.
_playreader_files() {
  local cur=$1 f ext
  shift
  COMPREPLY=()
  while IFS= read -r f; do
    if [ -d "$f" ]; then
      COMPREPLY+=("$f")
      continue
    fi
    for ext in "$@"; do
      [[ $f == *".$ext" ]] && COMPREPLY+=("$f") && break
    done
  done < <(compgen -f -- "$cur")
}
# Whether COMPREPLY holds a file, not only folders.
_playreader_has_file() {
  local f
  for f in "${COMPREPLY[@]}"; do
    [ -d "$f" ] || return 0
  done
  return 1
}
# playreader: its options and the play files (.SCR).
_playreader() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
  case $prev in
    --title | --last) return ;;  # a value of the user's own
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "--title --last --help --version" -- "$cur")
    return
  fi
  _playreader_files "$cur" SCR scr
}
complete -o filenames -F _playreader playreader

# scrtool: its commands, each command's options, and the files each takes
# (play sources .play, play files .SCR, scripts .fountain).
_scrtool() {
  local cur prev command
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
  if [ "$COMP_CWORD" -eq 1 ]; then
    mapfile -t COMPREPLY < <(compgen -W "build dump check view import text search speeches --help --version" -- "$cur")
    return
  fi
  command=${COMP_WORDS[1]}
  local options files
  case $command in
    build) options="-o --force --help" files='play' ;;
    dump) options="-o --help" files='SCR scr' ;;
    check) options="--help" files='SCR scr' ;;
    view) options="--title --last --help" files='SCR scr' ;;
    import) options="-o --width --notes --replace --help" files='fountain' ;;
    text) options="--help" files='SCR scr' ;;
    search) options="-c --hits --help" files='SCR scr' ;;
    speeches) options="--tsv --help" files='SCR scr' ;;
    *) return ;;
  esac
  case $prev in
    -o)
      # The output: a play file, or the source dump writes.
      [ "$command" = dump ] && files='play' || files='SCR scr'
      ;;
    --title | --last | --width) return ;;  # a value of the user's own
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    return
  fi
  _playreader_files "$cur" $files
  # A script is mostly a .fountain file: the other extensions the import
  # reads are offered only when no .fountain file begins with the word, so
  # that "ledger." completes to ledger.fountain beside a ledger.txt.
  if [ "$command" = import ] && [ "$prev" != -o ] && ! _playreader_has_file; then
    _playreader_files "$cur" fountain spmd txt
  fi
}
complete -o filenames -F _scrtool scrtool
