// The attributes of one node of a UI description: names and text values, with readers for the
// forms VSTGUI uses ("x, y" points, numbers, "true"/"false").
#pragma once

#include "../lib/cpoint.h"
#include "../lib/crect.h"
#include "../lib/vstguibase.h"

#include <map>
#include <string>

namespace VSTGUI {

class UIAttributes : public NonAtomicReferenceCounted
{
public:
	using Map = std::map<std::string, std::string>;

	UIAttributes () = default;
	explicit UIAttributes (Map values) : values (std::move (values)) {}

	bool hasAttribute (const std::string& name) const;
	/** The value, or nullptr when the node has no such attribute. */
	const std::string* getAttributeValue (const std::string& name) const;
	void setAttribute (const std::string& name, const std::string& value);
	void removeAttribute (const std::string& name);

	/** Reads "x, y" (two numbers separated by a comma, blanks allowed); false and p unchanged
	    when absent or unreadable. */
	bool getPointAttribute (const std::string& name, CPoint& p) const;
	/** Reads one number; false and value unchanged when absent or unreadable. */
	bool getDoubleAttribute (const std::string& name, double& value) const;
	/** Reads a whole number; false and value unchanged when absent or unreadable. */
	bool getIntegerAttribute (const std::string& name, int32_t& value) const;
	/** Reads "true" or "false"; false and value unchanged otherwise. */
	bool getBooleanAttribute (const std::string& name, bool& value) const;
	/** Reads "left, top, right, bottom". */
	bool getRectAttribute (const std::string& name, CRect& r) const;

	Map::const_iterator begin () const { return values.begin (); }
	Map::const_iterator end () const { return values.end (); }
	size_t size () const { return values.size (); }

	/** The parsers behind the readers, for text that is not an attribute. */
	static bool parseDouble (const std::string& text, double& value);
	static bool parsePoint (const std::string& text, CPoint& p);

private:
	Map values;
};

} // namespace VSTGUI
