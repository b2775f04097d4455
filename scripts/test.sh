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
  # ASLR off: some kernels map memory where ThreadSanitizer does not expect it.
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/tsan.supp" \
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
  ctest --test-dir build/fuzz -L fuzz --timeout 600
}

# Ends what stage_windows started, once, whether the stage returns or the script exits.
end_windows_stage() {
  trap - RETURN EXIT
  wineserver -k || true
  if [ -n "${xvfb_pid:-}" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  xvfb_pid=
}

stage_windows() {
  export WINEPREFIX="$root/build/wineprefix"
  configure_and_build build/windows -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DTESSEL_BUILD_BENCH=OFF
  mkdir -p "$WINEPREFIX"
  # A wineserver left by an interrupted run would refuse -p, or create sockets in another network namespace.
  wineserver -k >/dev/null 2>&1 || true
  # The editor tests show windows: an X server of the stage's own, on a free display. Set before
  # wineboot, which then starts Wine's desktop process; started later by a test, that process
  # would keep the test's output open and ctest would wait for it.
  local display_file
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  trap end_windows_stage RETURN EXIT
  for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$display_file")"
  rm -f "$display_file"
  wineserver -p
  wine wineboot --init </dev/null >/dev/null 2>&1 || true
  wine winecfg /v win10 </dev/null >/dev/null 2>&1 || true
  ctest --test-dir build/windows -j "$jobs" --timeout 600
}

for s in "${stages[@]}"; do
  echo "=== stage $s ==="
  start=$SECONDS
  "stage_$s"
  echo "=== stage $s passed in $((SECONDS - start)) s ==="
done
