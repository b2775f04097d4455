// An RGBA colour, one byte per channel, not premultiplied.
#pragma once

#include <cstdint>
#include <string>

namespace VSTGUI {

struct CColor
{
	// Default construction gives opaque white, from the member initialisers below.
	constexpr CColor () = default;
	constexpr CColor (uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
	: red (r), green (g), blue (b), alpha (a)
	{
	}
	constexpr bool operator== (const CColor& c) const
	{
		return red == c.red && green == c.green && blue == c.blue && alpha == c.alpha;
	}
	constexpr bool operator!= (const CColor& c) const { return !(*this == c); }

	// Maps a channel to 0..1 by dividing by 255, so 255 gives 1.0 and 127 gives about 0.498.
	double normRed () const { return red / 255.; }
	double normGreen () const { return green / 255.; }
	double normBlue () const { return blue / 255.; }
	double normAlpha () const { return alpha / 255.; }

	/** Parses "#RRGGBB" or "#RRGGBBAA"; leaves the colour as it is and answers false otherwise. */
	bool fromString (const std::string& text);
	std::string toString () const;

	uint8_t red {255};
	uint8_t green {255};
	uint8_t blue {255};
	uint8_t alpha {255};
};
// Fails at compile time if a member or padding is added, so the struct stays exactly four one-byte
// channels.
static_assert (sizeof (CColor) == 4, "four bytes: red, green, blue, alpha");

// White channels with zero alpha; operator== compares all four channels, so this differs from a
// zero-alpha black.
constexpr CColor kTransparentCColor (255, 255, 255, 0);
constexpr CColor kBlackCColor (0, 0, 0, 255);
constexpr CColor kWhiteCColor (255, 255, 255, 255);
constexpr CColor kGreyCColor (127, 127, 127, 255);
constexpr CColor kRedCColor (255, 0, 0, 255);
constexpr CColor kGreenCColor (0, 255, 0, 255);
constexpr CColor kBlueCColor (0, 0, 255, 255);
constexpr CColor kYellowCColor (255, 255, 0, 255);
constexpr CColor kCyanCColor (0, 255, 255, 255);
constexpr CColor kMagentaCColor (255, 0, 255, 255);

} // namespace VSTGUI
