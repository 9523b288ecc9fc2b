# Sourced by ./run and ./test: says which Debian package is missing and how to
# install it, and fails when one is. ./run builds the reader alone and needs
# the compiler and the build tools; ./test also builds and runs the tests,
# which need GoogleTest and tmux.
check_deps() {
  local missing=()
  command -v cmake >/dev/null 2>&1 || missing+=(cmake)
  command -v ninja >/dev/null 2>&1 || missing+=(ninja-build)
  command -v g++ >/dev/null 2>&1 || missing+=(g++)
  if [ "${1:-}" = test ]; then
    [ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
    command -v tmux >/dev/null 2>&1 || missing+=(tmux)
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" = 0 ] && [ -n "${CI:-}" ]; then
      echo "Installing missing packages: ${missing[*]}" >&2
      apt-get update -qq >/dev/null && apt-get install -y -qq "${missing[@]}" >/dev/null || {
        echo "Could not install: ${missing[*]}" >&2; return 1; }
      return 0
    fi
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    return 1
  fi
}
