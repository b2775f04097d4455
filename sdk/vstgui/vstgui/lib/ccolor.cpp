/*
 * Reads and writes colours as hex text after a '#', with an optional alpha pair on input.
 */
#include "ccolor.h"

#include <cstdio>

namespace VSTGUI {

namespace {
int hexDigit (char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}
} // namespace

bool CColor::fromString (const std::string& text)
{
	// Only "#rrggbb" or "#rrggbbaa" is accepted.
	if ((text.size () != 7 && text.size () != 9) || text[0] != '#')
		return false;
	uint8_t channels[4] = {0, 0, 0, 255};
	// Three or four digit pairs; for "#ff8000" alpha keeps 255.
	for (size_t i = 0; i * 2 + 1 < text.size (); ++i)
	{
		int hi = hexDigit (text[i * 2 + 1]);
		int lo = hexDigit (text[i * 2 + 2]);
		if (hi < 0 || lo < 0)
			return false;
		channels[i] = static_cast<uint8_t> (hi * 16 + lo);
	}
	// The colour changes only after every digit has been accepted.
	red = channels[0];
	green = channels[1];
	blue = channels[2];
	alpha = channels[3];
	return true;
}

std::string CColor::toString () const
{
	char buf[10];
	// Always writes alpha, lower-case: eight digits and '#' plus the terminator fill buf.
	std::snprintf (buf, sizeof (buf), "#%02x%02x%02x%02x", red, green, blue, alpha);
	return buf;
}

} // namespace VSTGUI
