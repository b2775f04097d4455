/*
 * Keeps one ProcessContext and advances it block by block at a constant tempo. Musical position is
 * derived from sample position through quartersPerSample. locate, locateMusic and advance keep
 * both in step and recompute the bar start. setTempo and setSampleRate do not convert the current
 * position, so a locate afterwards re-derives the musical position. The chord flag, once set by
 * setChord, is never cleared here.
 */
#include "host/transport.h"

#include <cmath>

namespace TestHost {

using namespace Steinberg;
using Vst::ProcessContext;

Transport::Transport (double sampleRate, double tempo)
{
	ctx.state = ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
	            ProcessContext::kProjectTimeMusicValid | ProcessContext::kBarPositionValid |
	            ProcessContext::kContTimeValid | ProcessContext::kSystemTimeValid;
	ctx.sampleRate = sampleRate;
	ctx.tempo = tempo;
	ctx.timeSigNumerator = 4;
	ctx.timeSigDenominator = 4;
}

void Transport::setSampleRate (double sampleRate)
{
	ctx.sampleRate = sampleRate;
}

void Transport::setTempo (double bpm)
{
	ctx.tempo = bpm;
}

void Transport::setTimeSignature (int32 numerator, int32 denominator)
{
	ctx.timeSigNumerator = numerator;
	ctx.timeSigDenominator = denominator;
	updateBarPosition ();
}

void Transport::setPlaying (bool playing)
{
	if (playing)
		ctx.state |= ProcessContext::kPlaying;
	else
		ctx.state &= ~static_cast<uint32> (ProcessContext::kPlaying);
}

bool Transport::playing () const
{
	return (ctx.state & ProcessContext::kPlaying) != 0;
}

void Transport::setChord (uint8 keyNote, uint8 rootNote, int16 chordMask)
{
	ctx.chord.keyNote = keyNote;
	ctx.chord.rootNote = rootNote;
	ctx.chord.chordMask = chordMask;
	ctx.state |= ProcessContext::kChordValid;
}

double Transport::quartersPerSample () const
{
	// At 120 bpm and 48 kHz, this is 2/48000 = 1/24000 quarter per sample, so a 512-sample block
	// moves about 0.0213 quarters.
	return ctx.tempo / 60.0 / ctx.sampleRate;
}

void Transport::locate (Vst::TSamples projectTimeSamples)
{
	ctx.projectTimeSamples = projectTimeSamples;
	ctx.projectTimeMusic = static_cast<double> (projectTimeSamples) * quartersPerSample ();
	updateBarPosition ();
}

void Transport::locateMusic (Vst::TQuarterNotes projectTimeMusic)
{
	ctx.projectTimeMusic = projectTimeMusic;
	// Rounded to the nearest sample. At 1/24000 quarter per sample, 1.5 quarters gives 36000.
	ctx.projectTimeSamples = static_cast<Vst::TSamples> (std::llround (projectTimeMusic / quartersPerSample ()));
	updateBarPosition ();
}

void Transport::advance (int32 numSamples)
{
	if (playing ())
	{
		ctx.projectTimeSamples += numSamples;
		ctx.projectTimeMusic += numSamples * quartersPerSample ();
		updateBarPosition ();
	}
	// Continuous and system time move even while stopped.
	ctx.continousTimeSamples += numSamples;
	// systemTime is in nanoseconds: 512 samples at 48 kHz is 10666666.67 ns, rounded to 10666667.
	ctx.systemTime += static_cast<int64> (std::llround (numSamples * 1e9 / ctx.sampleRate));
}

void Transport::updateBarPosition ()
{
	// A non-positive numerator or denominator leaves the previous bar position in place.
	if (ctx.timeSigDenominator <= 0 || ctx.timeSigNumerator <= 0)
		return;
	// Bar length in quarter notes: 4/4 gives 4, 6/8 gives 3. In 4/4, position 7.5 gives bar start
	// 4.
	double barLength = ctx.timeSigNumerator * 4.0 / ctx.timeSigDenominator;
	ctx.barPositionMusic = std::floor (ctx.projectTimeMusic / barLength) * barLength;
}

} // namespace TestHost
