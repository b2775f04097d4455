#!/usr/bin/env python3
"""Ardour 7's own VST3 scanner, a host written elsewhere, scans the fixture's bundle folder.

Usage: ardour_scan_test.py BUNDLE_FOLDER

The scanner creates and initialises each audio module class, reads its buses and writes what it
found to <XDG_CACHE_HOME>/ardour7/vst/<sha1 of the module path>.v3i. It exits 0 even when a
module fails to load, so the cache file and the log are what count.
"""
import hashlib
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SCANNER = "/usr/lib/ardour7/ardour-vst3-scanner"

# The fixture's class as the scanner must report it.
EXPECTED = {
    "uid": "5A1E0C3B6E2D4F119B0C7A521D3E8F60",
    "name": "Tessel Fixture",
    "vendor": "Quorvanta",
    "category": "Instrument|Synth",  # Ardour stores the sub-categories here
    "version": "1.0.0.0",
    "sdk-version": "VST 3.7.12",
    "email": "mailto:",
    "n_inputs": "0",
    "n_outputs": "2",
    "n_aux_inputs": "0",
    "n_aux_outputs": "0",
    "n_midi_inputs": "1",
    "n_midi_outputs": "1",
}
EXPECTED_LOG = [
    "Class count: 2",
    "Class: 0 'Tessel Fixture' 'Audio Module Class'",
    "Skipping non-effect class: Component Controller Class",
    "Found Plugin: Tessel Fixture",
]


def main():
    folder = os.path.abspath(sys.argv[1])
    if not os.access(SCANNER, os.X_OK):
        sys.exit(f"FAIL: {SCANNER} missing: install ardour (scripts/install-deps.sh)")
    bundles = sorted(b for b in os.listdir(folder) if b.endswith(".vst3"))
    if bundles != ["TesselFixture.vst3"]:
        sys.exit(f"FAIL: expected the fixture bundle alone in {folder}, found {bundles}")
    bundle = os.path.join(folder, bundles[0])
    module = os.path.join(bundle, "Contents", "x86_64-linux", "TesselFixture.so")

    with tempfile.TemporaryDirectory(prefix="ardour-scan-") as cache:
        env = dict(os.environ, XDG_CACHE_HOME=cache, LD_LIBRARY_PATH="/usr/lib/ardour7")
        run = subprocess.run([SCANNER, "-f", "-v", bundle], env=env, stdin=subprocess.DEVNULL,
                             capture_output=True, text=True, timeout=120)
        log = run.stdout + run.stderr
        print(log)
        if run.returncode != 0:
            sys.exit(f"FAIL: scanner exited {run.returncode}")
        for line in EXPECTED_LOG:
            if line not in log:
                sys.exit(f"FAIL: scanner log lacks {line!r}")
        if "ERROR" in log or "Error" in log:
            sys.exit("FAIL: scanner reported an error")

        v3i = os.path.join(cache, "ardour7", "vst", hashlib.sha1(module.encode()).hexdigest() + ".v3i")
        if not os.path.isfile(v3i):
            sys.exit(f"FAIL: no cache file {v3i}")
        infos = ET.parse(v3i).getroot().findall("VST3Info")
        if len(infos) != 1:
            sys.exit(f"FAIL: {len(infos)} classes indexed, expected 1")
        found = infos[0].attrib
        wrong = {k: (found.get(k), v) for k, v in EXPECTED.items() if found.get(k) != v}
        if wrong:
            sys.exit("FAIL: " + ", ".join(f"{k}: got {g!r}, expected {e!r}" for k, (g, e) in wrong.items()))
    print("ardour scan: OK")


if __name__ == "__main__":
    main()
