/*
 * Holds a description node's attributes as name-to-string pairs and parses them on demand into
 * numbers, booleans, points and rects. Each getter answers false and leaves its output untouched
 * when the attribute is missing or malformed, because outputs are written only after the whole
 * value has parsed. Lists are comma-separated, with whitespace trimmed around each item.
 */
#include "uiattributes.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace VSTGUI {

namespace {
// Only space, tab, CR and LF count as blank; an all-blank string gives an empty result.
std::string trimmed (const std::string& s)
{
	auto first = s.find_first_not_of (" \t\r\n");
	if (first == std::string::npos)
		return {};
	auto last = s.find_last_not_of (" \t\r\n");
	return s.substr (first, last - first + 1);
}

// This always yields at least one item. "" gives one empty item, and "1,2," gives "1", "2", "", so
// a trailing comma makes the item count wrong and the parse fail.
std::vector<std::string> splitList (const std::string& s)
{
	std::vector<std::string> parts;
	size_t start = 0;
	while (true)
	{
		auto comma = s.find (',', start);
		parts.push_back (trimmed (s.substr (start, comma == std::string::npos ? std::string::npos : comma - start)));
		if (comma == std::string::npos)
			break;
		start = comma + 1;
	}
	return parts;
}
} // namespace

bool UIAttributes::hasAttribute (const std::string& name) const
{
	return values.find (name) != values.end ();
}

const std::string* UIAttributes::getAttributeValue (const std::string& name) const
{
	auto it = values.find (name);
	return it == values.end () ? nullptr : &it->second;
}

void UIAttributes::setAttribute (const std::string& name, const std::string& value)
{
	// An existing value under the same name is overwritten.
	values[name] = value;
}

void UIAttributes::removeAttribute (const std::string& name)
{
	values.erase (name);
}

bool UIAttributes::parseDouble (const std::string& text, double& value)
{
	// Locale-independent: the host may have set a locale with a decimal comma.
	auto t = trimmed (text);
	if (t.empty ())
		return false;
	const char* first = t.data ();
	const char* last = t.data () + t.size ();
	// from_chars does not accept a leading '+', so it is skipped here; "+1.5" parses as 1.5.
	if (*first == '+')
		++first;
	double v = 0.;
	auto result = std::from_chars (first, last, v);
	// Trailing text such as "12px" fails, and so does an out-of-range value. Infinities and NaN,
	// which from_chars can parse, are rejected too.
	if (result.ec != std::errc () || result.ptr != last || !std::isfinite (v))
		return false;
	value = v;
	return true;
}

bool UIAttributes::parsePoint (const std::string& text, CPoint& p)
{
	auto parts = splitList (text);
	CPoint result;
	if (parts.size () != 2 || !parseDouble (parts[0], result.x) || !parseDouble (parts[1], result.y))
		return false;
	p = result;
	return true;
}

bool UIAttributes::getPointAttribute (const std::string& name, CPoint& p) const
{
	auto v = getAttributeValue (name);
	return v && parsePoint (*v, p);
}

bool UIAttributes::getDoubleAttribute (const std::string& name, double& value) const
{
	auto v = getAttributeValue (name);
	return v && parseDouble (*v, value);
}

bool UIAttributes::getIntegerAttribute (const std::string& name, int32_t& value) const
{
	auto v = getAttributeValue (name);
	if (!v)
		return false;
	auto t = trimmed (*v);
	int32_t result = 0;
	auto r = std::from_chars (t.data (), t.data () + t.size (), result);
	// Unlike parseDouble, no '+' is skipped, so "+5" fails. "2147483648" overflows int32_t and
	// fails. An empty string gets an error from from_chars and is also tested explicitly.
	if (t.empty () || r.ec != std::errc () || r.ptr != t.data () + t.size ())
		return false;
	value = result;
	return true;
}

bool UIAttributes::getBooleanAttribute (const std::string& name, bool& value) const
{
	auto v = getAttributeValue (name);
	if (!v)
		return false;
	// The match is exact and case-sensitive: "True" or " true" fails.
	if (*v == "true")
		value = true;
	else if (*v == "false")
		value = false;
	else
		return false;
	return true;
}

bool UIAttributes::getRectAttribute (const std::string& name, CRect& r) const
{
	auto v = getAttributeValue (name);
	if (!v)
		return false;
	auto parts = splitList (*v);
	CRect result;
	// For example, "0, 0, 400, 300" gives left 0, top 0, right 400, bottom 300. The last two items
	// are edge coordinates, not width and height.
	if (parts.size () != 4 || !parseDouble (parts[0], result.left) ||
	    !parseDouble (parts[1], result.top) || !parseDouble (parts[2], result.right) ||
	    !parseDouble (parts[3], result.bottom))
		return false;
	r = result;
	return true;
}

} // namespace VSTGUI
