// A host transport that fills a ProcessContext block by block.
#pragma once

#include "pluginterfaces/vst/ivstprocesscontext.h"

namespace TestHost {

/** Constant-tempo timeline. Defaults: stopped at 0, 4/4, tempo, time signature, musical and bar
    position, continuous and system time valid. The test's audio thread, between blocks. */
class Transport
{
public:
	explicit Transport (double sampleRate = 48000.0, double tempo = 120.0);

	void setSampleRate (double sampleRate);
	void setTempo (double bpm);
	void setTimeSignature (Steinberg::int32 numerator, Steinberg::int32 denominator);
	void setPlaying (bool playing);
	void setChord (Steinberg::uint8 keyNote, Steinberg::uint8 rootNote, Steinberg::int16 chordMask);
	/** Moves the play position, in samples or in quarter notes, at the current tempo. */
	void locate (Steinberg::Vst::TSamples projectTimeSamples);
	void locateMusic (Steinberg::Vst::TQuarterNotes projectTimeMusic);

	/** The context of the next block; tests may change fields or flags directly. */
	Steinberg::Vst::ProcessContext& context () { return ctx; }
	const Steinberg::Vst::ProcessContext& context () const { return ctx; }

	/** Moves past a block: while playing, project time and musical position go on; continuous and
	    system time always do. */
	void advance (Steinberg::int32 numSamples);

	bool playing () const;

private:
	void updateBarPosition ();
	double quartersPerSample () const;

	Steinberg::Vst::ProcessContext ctx {};
};

} // namespace TestHost
