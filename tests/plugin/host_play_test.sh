#!/usr/bin/env bash
# The module in the test host's play mode, a host whose main starts no socket library of its own,
# links with the companion simulator: the processor reports Connected, never Failed, and answers
# a transport request.
# Usage: host_play_test.sh HOST COMPANION BUNDLE [EMULATOR...]
set -euo pipefail
host=$1 companion=$2 bundle=$3
shift 3

work=$(mktemp -d)
: >"$work/host.txt"
: >"$work/companion.txt"
host_pid=
cleanup() {
  [ -z "$host_pid" ] || kill "$host_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- host:" >&2; tr -d '\r' <"$work/host.txt" >&2
  echo "--- companion:" >&2; tr -d '\r' <"$work/companion.txt" >&2
  exit 1
}

# Plays far longer than the test needs: it ends the host once it has seen what it waits for.
"$@" "$host" --play 300 "$bundle" >"$work/host.txt" 2>&1 </dev/null &
host_pid=$!

status=0
"$@" "$companion" --retry 60 transport-request expect TransportInfoReply 60 \
  >"$work/companion.txt" 2>&1 </dev/null || status=$?
[ "$status" -eq 0 ] || fail "the companion exited with $status"

# The controller hears of the connection in a block after it happened.
until grep -qF "ServerStatusChanged Status=3" "$work/host.txt"; do
  kill -0 "$host_pid" 2>/dev/null || fail "the host ended without reporting Connected"
  sleep 0.1
done
grep -qF "ServerStatusChanged Status=1" "$work/host.txt" && fail "the host reported Failed"
tr -d '\r' <"$work/host.txt" | grep ServerStatusChanged
echo "companion: $(tr -d '\r' <"$work/companion.txt" | grep TransportInfoReply)"
