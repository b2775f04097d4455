#!/usr/bin/env bash
# `host BUNDLE` prints the fixture's factory, classes and buses.
# Usage: host_cli_test.sh HOST_COMMAND... BUNDLE   (HOST_COMMAND may start with an emulator)
set -euo pipefail
out=$("$@" | tr -d '\r')
printf '%s\n' "$out"
# Not through a pipe: grep -q leaves at the first match, and a writer still writing would then
# die of SIGPIPE and fail the pipeline, depending on how the two happened to take turns.
expect() {
  grep -qF -- "$1" <<<"$out" || { echo "FAIL: no line with: $1" >&2; exit 1; }
}
expect 'factory: vendor "Quorvanta"'
expect 'email "mailto:", flags 0x10'
expect 'class 0: "Tessel Fixture" (Audio Module Class)'
expect 'sub-categories "Instrument|Synth"'
expect 'sdk "VST 3.7.12", flags 0x1'
expect 'controller class 5A1E0C3B6E2D4F119B0C7A521D3E8F61'
expect 'audio out 0: "Stereo Out", 2 channels, main, active by default'
expect 'event in 0: "MIDI In", 16 channels, main, active by default'
expect 'event out 0: "MIDI Out", 16 channels, main, active by default'
expect 'class 1: "Tessel Fixture Controller" (Component Controller Class)'
