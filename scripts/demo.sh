#!/usr/bin/env bash
# The main job: the plug-in loaded by a host, playing what a simulated companion application sends.
#
# Builds the QuorvantaTessel bundle, the test host and the companion simulator, then runs the
# plug-in in real time in the test host (stopped for two seconds, rolling for eight at 120 bpm)
# while the simulator connects to it on 127.0.0.1:12345, sends a looping pattern and prints what
# the plug-in reports back. Both sides print as they go.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh

build=build/demo
cmake -S "$root" -B "$build" -G Ninja -DTESSEL_BUILD_TESTS=OFF -DTESSEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "${TESSEL_JOBS:-$(nproc)}" --target quorvanta_tessel host companion

# A fresh network namespace starts with its loopback interface down.
if ip -o link show lo 2>/dev/null | grep -q 'state DOWN' && [ "$(id -u)" -eq 0 ]; then
  ip link set lo up
fi

work=$(mktemp -d)
host_pid=
cleanup() {
  [ -z "$host_pid" ] || kill "$host_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "=== Quorvanta Tessel in the test host, with the companion simulator ==="
"$build/tools/host/host" --play 8 --start-after 2 --tempo 120 "$build/vst3/QuorvantaTessel.vst3" 2>&1 |
  tee "$work/host.txt" | sed -u 's/^/[plug-in]   /' &
host_pid=$!

# A two-beat loop: C and E, then a chord change of the controller, scheduled before the roll.
"$build/tools/companion/companion" --retry 10 \
  title "Demo pattern" daw-mode 1 loop-length 2 \
  note-on 0.0 60 100 note-off 0.5 60 0 note-on 1.0 64 90 note-off 1.5 64 0 cc 1.0 74 64 \
  transport-request expect TransportInfoReply 10 expect "PlayingState 0" 15 wait 0.2 2>&1 |
  tee "$work/companion.txt" | sed -u 's/^/[companion] /'
companion_status=${PIPESTATUS[0]}
wait "$host_pid" || true
host_pid=

fail() { echo "demo failed: $*" >&2; exit 1; }
[ "$companion_status" -eq 0 ] || fail "the companion simulator exited with $companion_status"
for line in "PlayingState 1" "TransportInfoReply" "PlayingState 0"; do
  grep -q "^$line" "$work/companion.txt" || fail "the companion never received $line"
done
for line in "controller <- ServerStatusChanged Status=3" 'controller <- TextMessage Text="Demo pattern"' \
            "note on   60" "note on   64" "note off  60" "control 74 = 64"; do
  grep -qF "$line" "$work/host.txt" || fail "the host never printed '$line'"
done
passes=$(grep -c "note on   60" "$work/host.txt")
[ "$passes" -ge 3 ] || fail "the loop played $passes times, expected at least 3"
echo "demo passed: the plug-in played the companion's loop $passes times and reported the transport back"
