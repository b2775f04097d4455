ardour {
	["type"]    = "dsp",
	name        = "Tessel MIDI Capture",
	category    = "Utility",
	license     = "GPL-3.0",
	author      = "Quorvanta",
	description = [[Passes everything through and keeps each MIDI event that reaches it, with the
transport sample it falls on, in shared memory for the session script to read.]]
}

-- shared memory, int32: [1] events seen, then per event: transport sample, status, data1, data2
local HEADER, PER_EVENT, CAPACITY = 4, 4, 8192

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = -1, audio_out = -1 } }
end

function dsp_init (rate)
	self:shmem ():allocate (HEADER + CAPACITY * PER_EVENT)
	self:shmem ():clear ()
end

local outs
function dsp_configure (ins, o)
	outs = o
end

function dsp_runmap (bufs, in_map, out_map, n_samples, offset)
	ARDOUR.DSP.process_map (bufs, outs, in_map, out_map, n_samples, offset)
	local b = in_map:get (ARDOUR.DataType ("midi"), 0)
	if b == ARDOUR.ChanMapping.Invalid then return end
	local header = self:shmem ():to_int (0):array ()
	local at = Session:transport_sample ()
	for _, e in pairs (bufs:get_midi (b):table ()) do
		local n = header[1]
		if n < CAPACITY then
			local slot = self:shmem ():to_int (HEADER + n * PER_EVENT):array ()
			local bytes = e:buffer ():array ()
			slot[1] = at + e:time ()
			for k = 1, math.min (3, e:size ()) do slot[1 + k] = bytes[k] end
		end
		header[1] = n + 1
	end
end
