# Sourced by ./run and ./test: says which Debian package is missing and how to
# install it, and fails when a needed one is. ./run builds the reader alone and
# needs the compiler and the build tools; ./test also builds and runs the
# tests, which need GoogleTest and tmux. For ./test, clang-format (the format
# check) and clang with its libFuzzer (the clang build and the fuzzing) are
# optional: a note names them, and ./test skips what needs them.
check_deps() {
  local missing=() optional=()
  command -v cmake >/dev/null 2>&1 || missing+=(cmake)
  command -v ninja >/dev/null 2>&1 || missing+=(ninja-build)
  command -v g++ >/dev/null 2>&1 || missing+=(g++)
  if [ "${1:-}" = test ]; then
    [ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
    command -v tmux >/dev/null 2>&1 || missing+=(tmux)
    command -v clang-format >/dev/null 2>&1 || optional+=(clang-format)
    command -v clang++ >/dev/null 2>&1 || optional+=(clang libclang-rt-dev)
  fi
  if [ $((${#missing[@]} + ${#optional[@]})) -gt 0 ] && [ "$(id -u)" = 0 ] && [ -n "${CI:-}" ]; then
    echo "Installing missing packages: ${missing[*]} ${optional[*]}" >&2
    apt-get update -qq >/dev/null && apt-get install -y -qq "${missing[@]}" "${optional[@]}" \
      >/dev/null || {
      echo "Could not install: ${missing[*]} ${optional[*]}" >&2
      return 1
    }
    return 0
  fi
  if [ ${#optional[@]} -gt 0 ]; then
    echo "Optional Debian packages missing: ${optional[*]} (./test skips what needs them);" \
      "install them with: sudo apt-get install ${optional[*]}"
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    return 1
  fi
}
