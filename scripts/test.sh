#!/usr/bin/env bash
# Sets up a fresh Debian machine and runs every test of the project.
#   scripts/test.sh              all stages
#   scripts/test.sh native tsan  only the named stages
# Stages: native (with the real-host tests), tsan, asan (with UBSan), fuzz, windows (MinGW + Wine).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(native tsan asan fuzz windows)

bash scripts/install-deps.sh

jobs=${TESSEL_JOBS:-$(nproc)}
export CTEST_OUTPUT_ON_FAILURE=1

configure_and_build() {
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja -DTESSEL_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
}

stage_native() {
  configure_and_build build/native
  ctest --test-dir build/native -j "$jobs" --timeout 600
}

stage_tsan() {
  configure_and_build build/tsan -DTESSEL_SANITIZE=thread -DTESSEL_BUILD_BENCH=OFF
  # ASLR off: some kernels map memory where ThreadSanitizer does not expect it. The longest
  # history, so that a report's earlier access keeps its stack and the suppressions can match it.
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 history_size=7 suppressions=$root/tests/tsan.supp" \
    setarch "$(uname -m)" -R ctest --test-dir build/tsan -j "$jobs" -LE real-host --timeout 900
}

stage_asan() {
  configure_and_build build/asan -DTESSEL_SANITIZE=address -DTESSEL_BUILD_BENCH=OFF
  ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --test-dir build/asan -j "$jobs" -LE real-host --timeout 900
}

stage_fuzz() {
  CC=clang CXX=clang++ configure_and_build build/fuzz -DTESSEL_FUZZ=ON -DTESSEL_SANITIZE=address \
    -DTESSEL_BUILD_BENCH=OFF
  # The two fuzzers side by side, each on a core of its own when there are two.
  ctest --test-dir build/fuzz -L fuzz -j "$jobs" --timeout 600
}

# Ends what start_wine and hold_wine_desktop started, once, whether the Windows stage returns or
# the script exits.
end_windows_stage() {
  trap - RETURN EXIT
  wineserver -k || true
  if [ -n "${xvfb_pid:-}" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  xvfb_pid=
}

# Waits until a background process has written a line with the given text to a file; fails if
# the process ends first.
wait_for_line() {
  local pid=$1 file=$2 text=$3
  until grep -q "$text" "$file" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || { echo "no '$text' from process $pid" >&2; return 1; }
    sleep 0.1
  done
}

# Makes the Windows build's Wine prefix (WINEPREFIX) and keeps a wineserver running on it, before
# anything else starts Wine: the first start in a new prefix makes the prefix, which takes many
# seconds, and no build step or test may depend on being the one that pays for it.
start_wine() {
  mkdir -p "$WINEPREFIX"
  # A wineserver left by an interrupted run would refuse -p, or create sockets in another network namespace.
  wineserver -k >/dev/null 2>&1 || true
  # The editor tests show windows: an X server of the stage's own, on a free display.
  local display_file
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  wait_for_line "$xvfb_pid" "$display_file" '[0-9]'
  export DISPLAY=":$(cat "$display_file")"
  rm -f "$display_file"
  wineserver -p
  # Returns once the prefix is complete.
  wine wineboot --init </dev/null >/dev/null 2>&1
  wine winecfg /v win10 </dev/null >/dev/null 2>&1
}

# Wine ends its desktop process a few seconds after the last process using it; a test that
# started a new one would hand it its output, and ctest would wait for that process until the
# test timed out. A process of the stage's own holds the desktop from before the first test on.
# On a new prefix the program has been seen to end without a window once, and a later start got
# one: what it said is shown, and it is started again, three times at most.
hold_wine_desktop() {
  local ready errors attempt
  ready=$(mktemp)
  errors=$(mktemp)
  for attempt in 1 2 3; do
    "$root/cmake/wine-run.sh" "$WINEPREFIX" build/windows/tests/support/win32host/hold_desktop.exe \
      </dev/null >"$ready" 2>"$errors" &
    if wait_for_line $! "$ready" desktop; then
      rm -f "$ready" "$errors"
      return 0
    fi
    echo "hold_desktop.exe, attempt $attempt:" >&2
    cat "$errors" >&2
  done
  rm -f "$ready" "$errors"
  return 1
}

stage_windows() {
  # The prefix that the build's test programs run in (cmake/mingw-w64.cmake), whatever the
  # caller's WINEPREFIX or ~/.wine hold.
  export WINEPREFIX="$root/build/windows/wineprefix"
  # No Mono or Gecko to install, and no menu entries written into the caller's home.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  trap end_windows_stage RETURN EXIT
  start_wine
  configure_and_build build/windows -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DTESSEL_BUILD_BENCH=OFF
  hold_wine_desktop
  ctest --test-dir build/windows -j "$jobs" --timeout 600
}

for s in "${stages[@]}"; do
  echo "=== stage $s ==="
  start=$SECONDS
  "stage_$s"
  echo "=== stage $s passed in $((SECONDS - start)) s ==="
done
