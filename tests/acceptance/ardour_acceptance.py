#!/usr/bin/env python3
"""Acceptance in a real host: Debian's Ardour 7 scans the bundle, then a headless session plays
it as the instrument of a MIDI track while the companion simulator talks to it over the link.

    ardour_acceptance.py --bundle QuorvantaTessel.vst3 --companion path/to/companion [--runs 2]

Checks: the scanner lists "Quorvanta Tessel" as Instrument|Synth with one stereo output, MIDI in
and MIDI out; once the client is connected the session changes its tempo, and the client receives
the new tempo, then both play states carrying it; the notes it sends at beats on a two-beat loop
come out at the samples those beats fall on, on every pass; the note still sounding at the stop is
released; a second session in a row works (the port is released). In that second session Ardour
sets the plug-in's Bypass parameter mid-roll instead: the note sounding then is released, nothing
plays after it, and the session Ardour saves holds the processor state 01 00 00 00 (00 00 00 00
in the first).
"""
import argparse
import base64
import glob
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
ARDOUR = "/usr/lib/ardour7"
CLASS = "Quorvanta Tessel"
RATE = 48000
LOOP = 2.0
# (beat, status, note, velocity) as the companion sends them
NOTES = [(0.0, 0x90, 60, 100), (0.5, 0x80, 60, 0), (1.0, 0x90, 64, 100), (1.5, 0x80, 64, 0)]
# Ardour hands positions to plug-ins in ticks of 1/1920 beat, so a scheduled offset can be off
# by that much (17 samples at 90 bpm); a block boundary costs one more sample.
TOLERANCE = 24
CYCLE = 1024  # the session's process cycle, in samples
# Bounds for waits that would otherwise hang; no wait lasts this long when things work.
WAIT_LIMIT = 60
SESSION_LIMIT = 120


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def ardour_env(work):
    env = dict(os.environ)
    env.update(XDG_CACHE_HOME=os.path.join(work, "cache"), XDG_CONFIG_HOME=os.path.join(work, "config"),
               LD_LIBRARY_PATH=ARDOUR + (":" + env["LD_LIBRARY_PATH"] if env.get("LD_LIBRARY_PATH") else ""),
               ARDOUR_DATA_PATH="/usr/share/ardour7", ARDOUR_CONFIG_PATH="/etc/ardour7",
               ARDOUR_DLL_PATH=ARDOUR, VAMP_PATH=ARDOUR + "/vamp")
    return env


def wait_until_older_than_a_second(bundle):
    """Ardour takes an index written in the same second as the module for stale, and its session
    then finds no such plug-in: a bundle built just before the test would fail it."""
    newest = max(os.path.getmtime(os.path.join(folder, name))
                 for folder, _, names in os.walk(bundle) for name in names + ["."])
    while time.time() < int(newest) + 1.05:
        time.sleep(0.05)


def scan(bundle, work):
    """Ardour's own scanner; the session reads only what it wrote."""
    wait_until_older_than_a_second(bundle)
    env = ardour_env(work)
    result = subprocess.run([ARDOUR + "/ardour-vst3-scanner", "-f", "-v", bundle], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)
    infos = glob.glob(os.path.join(work, "cache", "ardour7", "vst", "*.v3i"))
    check(infos, "the scanner indexed nothing:\n" + result.stdout)
    classes = [i.attrib for i in ET.parse(infos[0]).getroot().findall("VST3Info")]
    check(len(classes) == 1, "expected one class, got %r" % classes)
    c = classes[0]
    got = (c["name"], c["category"], c["n_inputs"], c["n_outputs"], c["n_midi_inputs"], c["n_midi_outputs"])
    check(got == (CLASS, "Instrument|Synth", "0", "2", "1", "1"), "scanner reports %r" % (got,))
    return "scan: %s %s, audio 0 in 2 out, MIDI 1 in 1 out" % got[:2]


def run_session(bundle, companion, work, bpm, start_bpm, stop_beat, bypass_beat=None):
    env = ardour_env(work)
    scripts = os.path.join(work, "config", "ardour7", "scripts")
    os.makedirs(scripts, exist_ok=True)
    shutil.copy(os.path.join(HERE, "midi_capture.lua"), scripts)
    connected = os.path.join(work, "connected")
    tempo_seen = os.path.join(work, "tempo-seen")
    env.update(VST3_PATH=os.path.dirname(os.path.abspath(bundle)), TS_SESSION=os.path.join(work, "session"),
               TS_PLUGIN=CLASS, TS_BPM_START=str(start_bpm), TS_BPM=str(bpm), TS_STOP_BEAT=str(stop_beat),
               TS_CONNECTED=connected, TS_TEMPO_SEEN=tempo_seen, TS_WAIT_LIMIT=str(WAIT_LIMIT),
               TS_BYPASS_BEAT="" if bypass_beat is None else str(bypass_beat))
    session = subprocess.Popen(["timeout", "-k", "5", str(SESSION_LIMIT), ARDOUR + "/luasession",
                                os.path.join(HERE, "session.lua")],
                               env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    lines, client_lines = [], []
    client = None

    def read_client(proc):
        for line in proc.stdout:
            client_lines.append(line.rstrip("\n"))
            # The reply comes from the plug-in's audio thread after it has handled every frame
            # sent before the request: the link is up and everything is scheduled.
            if line.startswith("TransportInfoReply"):
                open(connected, "w").close()
            elif line.startswith("Tempo %.1f" % bpm):
                open(tempo_seen, "w").close()

    reader = None
    for line in session.stdout:
        line = line.rstrip("\n")
        if not line.startswith("TS "):
            continue
        lines.append(line[3:])
        if line.startswith("TS state=activated"):
            commands = ["loop-length", str(LOOP)]
            for beat, status, note, velocity in NOTES:
                commands += ["note-on" if status == 0x90 else "note-off", str(beat), str(note), str(velocity)]
            commands += ["transport-request", "expect", "Closed by server", str(SESSION_LIMIT)]
            client = subprocess.Popen([companion, "-v", "--retry", str(WAIT_LIMIT)] + commands,
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            reader = threading.Thread(target=read_client, args=(client,), daemon=True)
            reader.start()
    status = session.wait()
    if client:
        # The session's end closes the link, which ends the client.
        try:
            client.wait(timeout=WAIT_LIMIT)
        except subprocess.TimeoutExpired:
            client.kill()
        reader.join(timeout=WAIT_LIMIT)
    errors = [l for l in lines if l.startswith("error=")]
    check(not errors, "the session gave up: %s\nclient:\n%s" % (", ".join(errors), "\n".join(client_lines)))
    check(status == 0, "the session failed (%d):\n%s" % (status, "\n".join(lines)))
    return lines, client_lines


def fields(line):
    return dict(kv.split("=", 1) for kv in line.split()[1:])


def verify(lines, client_lines, bpm, bypassed):
    text = "\n".join(client_lines)
    check("Tempo %.1f" % bpm in client_lines, "no Tempo %.1f at the client:\n%s" % (bpm, text))
    starts = [i for i, l in enumerate(client_lines) if l.startswith("PlayingState 1")]
    stops = [i for i, l in enumerate(client_lines) if l.startswith("PlayingState 0")]
    check(starts and stops and stops[-1] > starts[0], "PlayingState 1 then 0 expected:\n" + text)
    # The start carries the snapshot of the block before it: the session's tempo by then.
    check(client_lines[starts[0]].startswith("PlayingState 1 tempo=%.1f " % bpm),
          "the start does not report %.1f bpm:\n%s" % (bpm, text))

    stopped = next(int(l.split("sample=")[1]) for l in lines if l.startswith("state=stopped"))
    if bypassed:
        f = fields(next(l for l in lines if l.startswith("bypass_set")))
        check(f["ok"] == "true", "Ardour did not set the plug-in's Bypass parameter")
        # The change reaches the plug-in in the next cycle after it was made: one that starts
        # between the transport positions read before and after it, or the cycle after that.
        output_ends = (int(f["before"]), int(f["after"]) + CYCLE)
    else:
        output_ends = (stopped - 2048, stopped + 2048)
    events = []
    for l in lines:
        if l.startswith("midi "):
            f = fields(l)
            events.append((int(f["sample"]), int(f["status"]), int(f["data1"]), int(f["data2"])))

    per_beat = RATE * 60.0 / bpm
    per_loop = per_beat * LOOP
    # The plug-in's own events: the notes as scheduled, and its releases (velocity 0).
    ours = [e for e in events if (e[1] & 0xF0, e[3]) in ((0x90, 100), (0x80, 0))]
    check(ours, "no MIDI from the plug-in")

    # Ardour's capture clock and the positions it gives the plug-in differ by a constant (part of
    # a cycle); find it, then every event must sit on its beat.
    residuals = []
    placed = []
    for sample, status, note, velocity in ours:
        candidates = [b for b, s, n, v in NOTES if (s, n) == (status & 0xF0, note)]
        best = None
        for beat in candidates:
            offset = sample - beat * per_beat
            k = round(offset / per_loop)
            r = offset - k * per_loop
            if best is None or abs(r) < abs(best[0]):
                best = (r, k, beat)
        residuals.append(best[0])
        placed.append((sample, status & 0xF0, note, best[2] + best[1] * LOOP))
    shift = statistics.median(r for (sample, _, _, _), r in zip(placed, residuals) if sample >= CYCLE)
    check(abs(shift) <= 1024, "events are %d samples away from their beats" % shift)

    if bypassed:
        late = [e for e in ours if e[0] > output_ends[1]]
        check(not late, "the plug-in played on after its Bypass was set at sample %d: %s" % (output_ends[0], late))
    grid, releases = [], []
    for (sample, status, note, beat), r in zip(placed, residuals):
        # Ardour splits its first rolling cycle around the start, and how the positions it gives
        # the plug-in there relate to its own clock varies from run to run: only presence counts.
        first_cycle = sample < CYCLE
        if abs(r - shift) <= TOLERANCE or first_cycle:
            grid.append((sample, status, note, beat))
        else:
            # Not on a scheduled beat: only a release where the plug-in's output ends may be there.
            check(status == 0x80 and output_ends[0] <= sample <= output_ends[1],
                  "note %d status %x at sample %d is %.0f samples off beat %.2f" % (note, status, sample, r - shift, beat))
            releases.append(note)

    # Every pass of the loop up to where the output ends, with a margin for the stop.
    if bypassed:
        last_beat = (output_ends[0] - 1 - shift) / per_beat
    else:
        last_beat = (stopped - shift - 2048) / per_beat
    for beat, status, note, _ in NOTES:
        expected = [beat + k * LOOP for k in range(0, 100) if beat + k * LOOP <= last_beat]
        got = sorted(b for _, st, n, b in grid if n == note and st == status and b <= last_beat)
        check(expected == got, "note %d status %x: expected beats %s, got %s" % (note, status, expected, got))
        check(len(expected) >= 2 or status == 0x80, "the roll covered less than two passes")

    # Nothing left sounding: each note on is followed by one of our note offs.
    sounding = {}
    for sample, status, note, velocity in ours:
        sounding[note] = sounding.get(note, 0) + (1 if status & 0xF0 == 0x90 else -1)
    check(all(v <= 0 for v in sounding.values()), "notes left sounding: %r" % sounding)
    where = "its Bypass, nothing after" if bypassed else "the stop"
    return "%d events on their beats (capture clock %+d samples), released at %s: %s" % (
        len(ours), shift, where, releases or "none needed")


def processor_state(session_file):
    """What the plug-in's processor wrote with getState, from the session file Ardour saved: the
    "Comp" chunk of the VST3 preset blob in the plug-in's <Processor> element ("VST3", int32
    version, 32-character class ID, int64 offset of the chunk list; the list: "List", int32
    count, then per chunk a 4-character ID, int64 offset and int64 size)."""
    root = ET.parse(session_file).getroot()
    chunks = [p.find("vst3/chunk") for p in root.iter("Processor")
              if p.get("type") == "vst3" and p.get("name") == CLASS]
    check(len(chunks) == 1 and chunks[0] is not None, "no state of %s in %s" % (CLASS, session_file))
    blob = base64.b64decode(chunks[0].text)
    check(blob[:4] == b"VST3" and len(blob) >= 48, "not a VST3 preset blob: %r" % blob[:48])
    (list_at,) = struct.unpack_from("<q", blob, 40)
    check(blob[list_at:list_at + 4] == b"List", "no chunk list at %d" % list_at)
    (count,) = struct.unpack_from("<i", blob, list_at + 4)
    for i in range(count):
        name, at, size = struct.unpack_from("<4sqq", blob, list_at + 8 + 20 * i)
        if name == b"Comp":
            return blob[at:at + size]
    raise Failure("no Comp chunk in the saved state")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bundle", required=True)
    ap.add_argument("--companion", required=True)
    # Every second run sets the plug-in's Bypass mid-roll.
    ap.add_argument("--runs", type=int, default=2)
    # The session starts at one tempo and changes to the other once the companion is connected.
    ap.add_argument("--start-bpm", type=float, default=120.0)
    ap.add_argument("--bpm", type=float, default=90.0)
    # Past beat 4.1 the stop, or the Bypass, is requested: it falls while note 60 of the third
    # pass sounds (beats 4 to 4.5) unless it takes Ardour 0.4 beats to carry it out. Bypassed, the
    # session rolls on over a whole pass of the loop, in which nothing may play.
    ap.add_argument("--stop-beat", type=float, default=4.1)
    a = ap.parse_args()
    # The scanner's cache is keyed by the module's absolute path, as Ardour later finds it.
    a.bundle = os.path.realpath(a.bundle)
    try:
        for run in range(a.runs):
            bypassed = run % 2 == 1
            work = tempfile.mkdtemp(prefix="tessel-ardour-")
            try:
                if run == 0:
                    print(scan(a.bundle, work), flush=True)
                else:
                    scan(a.bundle, work)
                if bypassed:
                    stop_beat, bypass_beat = a.stop_beat + LOOP, a.stop_beat
                else:
                    stop_beat, bypass_beat = a.stop_beat, None
                lines, client_lines = run_session(a.bundle, a.companion, work, a.bpm, a.start_bpm, stop_beat,
                                                  bypass_beat)
                result = verify(lines, client_lines, a.bpm, bypassed)
                # The processor's state as Ardour saved it: Bypass as a little-endian int32.
                state = processor_state(os.path.join(work, "session", "acceptance.ardour"))
                expected = bytes([1, 0, 0, 0]) if bypassed else bytes([0, 0, 0, 0])
                check(state == expected,
                      "the saved processor state is %s, expected %s" % (state.hex(" "), expected.hex(" ")))
                print("run %d: %s; saved processor state %s" % (run + 1, result, state.hex(" ")), flush=True)
            finally:
                shutil.rmtree(work, ignore_errors=True)
    except Failure as e:
        print("FAILED: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
