#include "plugin/LoopWindow.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace Quorvanta {

double LoopWindow::effectiveLoopLength (double loopLength)
{
	return loopLength > 0 ? loopLength : DBL_MAX;
}

namespace {

// Far below a sample at any tempo, and far above the rounding of a host's position: the host and
// the window work out the same beat in different ways, and a beat a rounding error short of the
// loop's end is at its start. Otherwise a block could end just short of the end while the host
// starts the next just past it: no block would wrap, and the next would play nothing.
constexpr double kSameBeat = 1e-9;

double inLoop (double beat, double loopLength)
{
	const double reduced = std::fmod (beat, loopLength);
	const bool atTheEnd = reduced > loopLength - kSameBeat && reduced > kSameBeat;
	return atTheEnd ? reduced - loopLength : reduced;
}

} // namespace

bool LoopWindow::make (double cursor, double hostBeat, double tempo, double sampleRate,
                       std::int32_t numSamples, double loopLength, LoopWindow& w)
{
	w.beatsPerSecond = tempo * 0.016666666666666666;
	w.loopLength = effectiveLoopLength (loopLength);
	w.sampleRate = sampleRate;
	w.numSamples = numSamples < 0 ? 0 : numSamples;
	w.start = inLoop (cursor, w.loopLength);
	w.host = inLoop (hostBeat, w.loopLength);
	if (!(w.beatsPerSecond > 0) || !(sampleRate > 0) || std::isnan (w.host))
		return false;
	w.end = (static_cast<double> (w.numSamples) / sampleRate) * w.beatsPerSecond + w.host;
	w.wrappedEnd = inLoop (w.end, w.loopLength);
	// At or past the loop's end, or a rounding error short of it, the end comes back into the loop.
	w.wraps = w.wrappedEnd < w.end;
	return !std::isnan (w.end);
}

LoopWindow::Due LoopWindow::due () const
{
	if (wraps)
		return {start, loopLength, 0, wrappedEnd};
	const double none = std::numeric_limits<double>::infinity ();
	return {start, end, none, -none};
}

LoopWindow::Placement LoopWindow::place (double p, std::int32_t& sampleOffset) const
{
	if (start <= p && p < (wraps ? loopLength : end))
	{
		sampleOffset = toSampleOffset (p - host);
		return Placement::BeforeWrap;
	}
	if (wraps && 0 <= p && p < wrappedEnd)
	{
		sampleOffset = toSampleOffset (loopLength - host + p);
		return Placement::AfterWrap;
	}
	return Placement::Outside;
}

std::int32_t LoopWindow::wrapOffset () const
{
	return toSampleOffset (loopLength - host);
}

std::int32_t LoopWindow::toSampleOffset (double beats) const
{
	// Late positions sound at the block's start; rounding never pushes one past its end.
	const double samples = (beats > 0 ? beats : 0) / beatsPerSecond * sampleRate;
	const double last = numSamples > 0 ? numSamples - 1 : 0;
	return static_cast<std::int32_t> (samples < last ? std::trunc (samples) : last);
}

} // namespace Quorvanta
