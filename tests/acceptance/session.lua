-- A headless Ardour session with the plug-in as the instrument of a MIDI track, a capture of its
-- MIDI output, and the transport rolling over a stretch of beats. Run by ardour_acceptance.py.
--
-- Every wait is for a condition: a file the test creates when the companion has seen something,
-- the transport reaching a position, the engine running on. TS_WAIT_LIMIT only bounds a wait
-- that would otherwise hang.
--
-- Environment:
--   TS_SESSION     new session folder
--   TS_PLUGIN      class name
--   TS_BPM_START   tempo the session is created with
--   TS_BPM         tempo set once the companion is connected
--   TS_STOP_BEAT   the transport stops once it has passed this beat
--   TS_BYPASS_BEAT if set: once the transport has passed this beat, the plug-in's "Bypass"
--                  parameter is set to 1
--   TS_CONNECTED   file: exists once the companion's requests have been answered
--   TS_TEMPO_SEEN  file: exists once the companion has received the new tempo
--   TS_WAIT_LIMIT  seconds after which a wait gives up [60]
-- Output: lines "TS key=value ..." on standard output, and the session, saved before it closes,
-- in TS_SESSION/acceptance.ardour.

local function setting (name, default)
	local v = os.getenv (name)
	if v == nil or v == "" then
		assert (default ~= nil, name .. " not set")
		return default
	end
	return v
end

local function report (fmt, ...)
	print ("TS " .. string.format (fmt, ...))
	io.stdout:flush ()
end

local function seconds () return ARDOUR.LuaAPI.monotonic_time () / 1e6 end

local limit = tonumber (setting ("TS_WAIT_LIMIT", "60"))

local function wait_until (condition)
	local deadline = seconds () + limit
	while not condition () do
		if seconds () > deadline then return false end
		ARDOUR.LuaAPI.usleep (5000)
	end
	return true
end

-- Reports what did not happen and ends the session, so that the test sees why at once.
local function expect (condition, what)
	if wait_until (condition) then return end
	report ("error=%s", what)
	if Session then Session:close () end
	error ("gave up waiting: " .. what)
end

local function exists (path)
	local f = io.open (path, "r")
	if f then f:close () return true end
	return false
end

local function set_tempo (bpm)
	local map = Temporal.TempoMap.fetch_writable ()
	map:set_tempo (Temporal.Tempo (bpm, bpm, 4), Temporal.timepos_t (0))
	Temporal.TempoMap.update (map)
end

local folder = setting ("TS_SESSION")
local name = setting ("TS_PLUGIN")
local bpm_start = tonumber (setting ("TS_BPM_START"))
local bpm = tonumber (setting ("TS_BPM"))
local stop_beat = tonumber (setting ("TS_STOP_BEAT"))
local bypass_beat = tonumber (setting ("TS_BYPASS_BEAT", ""))
local connected = setting ("TS_CONNECTED")
local tempo_seen = setting ("TS_TEMPO_SEEN")
local rate = 48000

assert (create_session (folder, "acceptance", rate), "cannot create a session in " .. folder)
set_tempo (bpm_start)

local info = ARDOUR.LuaAPI.new_plugin_info (name, ARDOUR.PluginType.VST3)
assert (not info:isnil (), "no VST3 plug-in named " .. name)
local MIDI, AUDIO = ARDOUR.DataType ("midi"), ARDOUR.DataType ("audio")
local track
for t in Session:new_midi_track (ARDOUR.ChanCount (MIDI, 1), ARDOUR.ChanCount (AUDIO, 2), false, info,
		nil, nil, 1, "Tessel", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):iter () do
	track = t
end
assert (track, "cannot make the MIDI track")
local instrument = track:nth_plugin (0)
assert (not instrument:isnil (), "the plug-in is not on the track")
local capture = ARDOUR.LuaAPI.new_luaproc (Session, "Tessel MIDI Capture")
assert (not capture:isnil (), "capture script missing")
-- right after the instrument, which is the track's first visible processor
assert (track:add_processor_by_index (capture, 1, nil, true) == 0, "cannot add the capture")
report ("state=activated")

-- Ardour runs the plug-in from activation on, so whatever it reports before the companion is
-- there is lost; a tempo change once the link is up must reach it.
expect (function () return exists (connected) end, "no_connection")
set_tempo (bpm)
report ("tempo_set bpm=%g", bpm)
expect (function () return exists (tempo_seen) end, "no_tempo")

local function sample_of (beat) return math.floor (beat * 60 / bpm * rate) end

-- The index of the plug-in's input parameter with this name, as set_processor_param takes it.
local function parameter_index (label)
	local plugin = instrument:to_insert ():plugin (0)
	for i = 0, plugin:parameter_count () - 1 do
		local id, valid = plugin:nth_parameter (i, false)
		if valid[2] and plugin:parameter_is_input (id) and plugin:parameter_label (id) == label then
			return i
		end
	end
	return nil
end

Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
expect (function () return Session:transport_rolling () end, "not_rolling")
report ("state=rolling sample=%d", Session:transport_sample ())
if bypass_beat then
	local index = parameter_index ("Bypass")
	expect (function () return Session:transport_sample () >= sample_of (bypass_beat) end, "not_at_bypass_beat")
	local before = Session:transport_sample ()
	local ok = index ~= nil and ARDOUR.LuaAPI.set_processor_param (instrument, index, 1)
	report ("bypass_set before=%d after=%d ok=%s", before, Session:transport_sample (), tostring (ok))
end
expect (function () return Session:transport_sample () >= sample_of (stop_beat) end, "not_at_stop_beat")
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
expect (function () return not Session:transport_rolling () end, "not_stopped")
report ("state=stopped sample=%d", Session:transport_sample ())
-- A few more cycles, so that what the plug-in sends in the stopping cycle has been captured.
local cycles_from = AudioEngine:processed_samples ()
expect (function () return AudioEngine:processed_samples () >= cycles_from + 4 * Session:get_block_size () end,
	"engine_stalled")

Session:save_state ("", false, false, false, false, false)
report ("saved")

local shmem = capture:to_insert ():plugin (0):to_luaproc ():shmem ()
local count = shmem:to_int (0):array ()[1]
report ("captured=%d", count)
for i = 0, math.min (count, 8192) - 1 do
	local e = shmem:to_int (4 + i * 4):array ()
	report ("midi sample=%d status=%d data1=%d data2=%d", e[1], e[2], e[3], e[4])
end
Session:close ()
report ("done")
