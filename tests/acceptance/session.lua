-- A headless Ardour session with the plug-in as the instrument of a MIDI track, a capture of its
-- MIDI output, and the transport rolling for a while. Run by ardour_acceptance.py.
--
-- Environment: TS_SESSION (new folder), TS_PLUGIN (class name), TS_BPM, TS_SECONDS (roll),
-- TS_GO (a file: the roll waits until it exists, at most TS_GO_TIMEOUT seconds).
-- Output: lines "TS key=value ..." on standard output.

local function setting (name, default)
	local v = os.getenv (name)
	if v == nil or v == "" then return default end
	return v
end

local function report (fmt, ...)
	print ("TS " .. string.format (fmt, ...))
	io.stdout:flush ()
end

local function seconds () return ARDOUR.LuaAPI.monotonic_time () / 1e6 end

local function wait_until (condition, timeout)
	local deadline = seconds () + timeout
	while not condition () do
		if seconds () > deadline then return false end
		ARDOUR.LuaAPI.usleep (10000)
	end
	return true
end

local function exists (path)
	local f = io.open (path, "r")
	if f then f:close () return true end
	return false
end

local folder = assert (setting ("TS_SESSION"), "TS_SESSION not set")
local name = assert (setting ("TS_PLUGIN"), "TS_PLUGIN not set")
local bpm = tonumber (setting ("TS_BPM", "120"))
local roll = tonumber (setting ("TS_SECONDS", "3"))
local go = setting ("TS_GO", "")
local go_timeout = tonumber (setting ("TS_GO_TIMEOUT", "20"))

assert (create_session (folder, "acceptance", 48000), "cannot create a session in " .. folder)
local map = Temporal.TempoMap.fetch_writable ()
map:set_tempo (Temporal.Tempo (bpm, bpm, 4), Temporal.timepos_t (0))
Temporal.TempoMap.update (map)
map = nil

local info = ARDOUR.LuaAPI.new_plugin_info (name, ARDOUR.PluginType.VST3)
assert (not info:isnil (), "no VST3 plug-in named " .. name)
local MIDI, AUDIO = ARDOUR.DataType ("midi"), ARDOUR.DataType ("audio")
local track
for t in Session:new_midi_track (ARDOUR.ChanCount (MIDI, 1), ARDOUR.ChanCount (AUDIO, 2), false, info,
		nil, nil, 1, "Tessel", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):iter () do
	track = t
end
assert (track, "cannot make the MIDI track")
local capture = ARDOUR.LuaAPI.new_luaproc (Session, "Tessel MIDI Capture")
assert (not capture:isnil (), "capture script missing")
-- right after the instrument, which is the track's first visible processor
assert (track:add_processor_by_index (capture, 1, nil, true) == 0, "cannot add the capture")
report ("state=activated")

if go ~= "" then
	if not wait_until (function () return exists (go) end, go_timeout) then
		report ("error=no_go")
	end
end

Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
assert (wait_until (function () return Session:transport_rolling () end, 5), "the transport did not start")
report ("state=rolling sample=%d", Session:transport_sample ())
ARDOUR.LuaAPI.usleep (math.floor (roll * 1e6))
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
assert (wait_until (function () return not Session:transport_rolling () end, 5), "the transport did not stop")
report ("state=stopped sample=%d", Session:transport_sample ())
ARDOUR.LuaAPI.usleep (500000)

local shmem = capture:to_insert ():plugin (0):to_luaproc ():shmem ()
local count = shmem:to_int (0):array ()[1]
report ("captured=%d", count)
for i = 0, math.min (count, 8192) - 1 do
	local e = shmem:to_int (4 + i * 4):array ()
	report ("midi sample=%d status=%d data1=%d data2=%d", e[1], e[2], e[3], e[4])
end
Session:close ()
report ("done")
