// The stretch of the application's looping timeline that one processing block covers, and where
// a scheduled position lands in it. Pure arithmetic, run on the audio thread.
#pragma once

#include <cstdint>

namespace Quorvanta {

struct LoopWindow
{
	enum class Placement
	{
		Outside,    // not due in this block
		BeforeWrap, // due before the loop's end (or in a block that does not wrap)
		AfterWrap   // due after the loop's end, in the loop's next pass
	};

	double beatsPerSecond = 0; // B
	double loopLength = 0;     // M
	// In loop coordinates, a beat a rounding error short of the loop's end is at its start.
	double start = 0;          // S: the cursor, in loop coordinates
	double host = 0;           // H: the host's beat, in loop coordinates
	double end = 0;            // E = H + the block's length in beats
	double wrappedEnd = 0;     // W: E in loop coordinates, the next cursor
	bool wraps = false;        // the block reaches or passes the loop's end
	double sampleRate = 0;
	std::int32_t numSamples = 0;

	/** A loop length that is not a positive number means no loop. */
	static double effectiveLoopLength (double loopLength);

	/** False when the block cannot place anything: tempo or sample rate not a positive number,
	    or a host position that is not a number. */
	static bool make (double cursor, double hostBeat, double tempo, double sampleRate,
	                  std::int32_t numSamples, double loopLength, LoopWindow& window);

	/** The positions due in this block, as two stretches (the second empty unless the block
	    wraps), tested without branches: cheap enough to ask of every position in the schedule,
	    in whatever order the positions come. */
	struct Due
	{
		double firstStart, firstEnd, secondStart, secondEnd;

		bool operator() (double p) const
		{
			return ((firstStart <= p) & (p < firstEnd)) | ((secondStart <= p) & (p < secondEnd));
		}
		/** Whether some position from lowest to highest might be due. */
		bool mayHold (double lowest, double highest) const
		{
			return ((firstStart <= highest) & (lowest < firstEnd)) | ((secondStart <= highest) & (lowest < secondEnd));
		}
	};
	Due due () const;

	/** Where a scheduled position falls; sampleOffset is set for a due position. A position that
	    is not a number is never due. */
	Placement place (double position, std::int32_t& sampleOffset) const;

	/** The sample at which the host reaches the loop's end, kept inside the block. */
	std::int32_t wrapOffset () const;

private:
	std::int32_t toSampleOffset (double beatsAfterHost) const;
};

} // namespace Quorvanta
