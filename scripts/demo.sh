#!/usr/bin/env bash
# The main job, until the plug-in exists: builds the companion link, starts the stand-alone link
# server on 127.0.0.1:12345 and lets the companion simulator exchange frames with it both ways.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh

build=build/demo
cmake -S "$root" -B "$build" -G Ninja -DTESSEL_BUILD_TESTS=OFF -DTESSEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "${TESSEL_JOBS:-$(nproc)}" --target tessel-linkserver companion

# A fresh network namespace starts with its loopback interface down.
if ip -o link show lo 2>/dev/null | grep -q 'state DOWN' && [ "$(id -u)" -eq 0 ]; then
  ip link set lo up
fi

work=$(mktemp -d)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/commands"
"$build/tools/linkserver/tessel-linkserver" --seconds 60 --commands <"$work/commands" >"$work/server.txt" 2>&1 &
server_pid=$!
exec 3>"$work/commands"

# The application's side: waits for the transport report the server sends on connecting, sends
# notes, a controller, the loop length, a title and state changes, asks for the transport both
# ways, then waits for the editor's commands that the server sends below.
"$build/tools/companion/companion" -v --retry 10 \
  expect PlayingState \
  note-on 0.0 60 100  note-off 1.0 60 0  note-on 1.0 64 90  note-off 2.0 64 0  cc 0.0 7 100 \
  loop-length 4  title "Demo pattern"  key 2  scale 1  daw-mode 1  generation-status 1 \
  transport-request  expect TransportInfoReply \
  sync-request  expect TransportSyncReply \
  expect Generate 10  expect SkipNext 10  expect EnableDAWMode 10 \
  clear  wait 0.3 >"$work/companion.txt" 2>&1 &
companion_pid=$!

# The editor's commands and a tempo change, as the processor would pass them on.
sleep 1
printf '%s\n' "tempo 128" "generate 2 1" "skip-next" "key-option 11" "enable-daw-mode" >&3

status=0
wait "$companion_pid" || status=$?
printf 'quit\n' >&3
exec 3>&-
wait "$server_pid" || true
server_pid=

echo "=== companion simulator (the application's side) ==="
sed 's/^/  /' "$work/companion.txt"
echo "=== link server (the plug-in's side) ==="
sed 's/^/  /' "$work/server.txt"

if [ "$status" -ne 0 ]; then
  echo "demo failed: the companion simulator exited with $status" >&2
  exit "$status"
fi
for line in "status 3 Connected" "event NoteOn beat=0.0 note=60 velocity=100" "loop-length 4.0" \
            'title "Demo pattern"' "transport-request" "sync-request" "clear"; do
  grep -qF "$line" "$work/server.txt" || { echo "demo failed: the server never printed '$line'" >&2; exit 1; }
done
echo "demo passed: frames went both ways"
