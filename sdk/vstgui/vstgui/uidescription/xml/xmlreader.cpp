#include "xmlreader.h"

#include <algorithm>
#include <cstring>

namespace VSTGUI {
namespace Xml {

namespace {

const char kByteOrderMark[] = "\xEF\xBB\xBF";

bool isSpace (char c)
{
	return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/** Whether text is UTF-8 made only of characters XML allows: tab, line feed, carriage return,
    U+0020 to U+D7FF, U+E000 to U+FFFD and U+10000 to U+10FFFF, each in its shortest form. */
bool isXmlUtf8 (const std::string& text)
{
	const auto* p = reinterpret_cast<const unsigned char*> (text.data ());
	const auto* end = p + text.size ();
	auto continuation = [&] (const unsigned char* q, unsigned char low = 0x80, unsigned char high = 0xBF) {
		return q < end && *q >= low && *q <= high;
	};
	while (p < end)
	{
		const unsigned char c = *p;
		if (c < 0x80)
		{
			if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
				return false;
			p += 1;
		}
		else if (c >= 0xC2 && c <= 0xDF)
		{
			if (!continuation (p + 1))
				return false;
			p += 2;
		}
		else if (c >= 0xE0 && c <= 0xEF)
		{
			// Lower bounds keep forms short, ED's upper bound keeps out the surrogates.
			const unsigned char low = c == 0xE0 ? 0xA0 : 0x80;
			const unsigned char high = c == 0xED ? 0x9F : 0xBF;
			if (!continuation (p + 1, low, high) || !continuation (p + 2))
				return false;
			if (c == 0xEF && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF)) // U+FFFE, U+FFFF
				return false;
			p += 3;
		}
		else if (c >= 0xF0 && c <= 0xF4)
		{
			const unsigned char low = c == 0xF0 ? 0x90 : 0x80;
			const unsigned char high = c == 0xF4 ? 0x8F : 0xBF;
			if (!continuation (p + 1, low, high) || !continuation (p + 2) || !continuation (p + 3))
				return false;
			p += 4;
		}
		else
		{
			return false;
		}
	}
	return true;
}

bool equalsIgnoringCase (const std::string& a, const char* b)
{
	if (a.size () != std::strlen (b))
		return false;
	return std::equal (a.begin (), a.end (), b, [] (char x, char y) {
		auto lower = [] (char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char> (c - 'A' + 'a') : c; };
		return lower (x) == lower (y);
	});
}

/** Whether the XML declaration at start names an encoding other than UTF-8. A malformed
    declaration is left to the parser. */
bool declaresAnotherEncoding (const std::string& text, size_t start)
{
	if (text.compare (start, 5, "<?xml") != 0 || start + 5 >= text.size () || !isSpace (text[start + 5]))
		return false;
	const auto end = text.find ("?>", start);
	if (end == std::string::npos)
		return false;
	auto pos = text.find ("encoding", start);
	if (pos == std::string::npos || pos > end)
		return false;
	pos += 8;
	while (pos < end && isSpace (text[pos]))
		++pos;
	if (pos >= end || text[pos] != '=')
		return false;
	++pos;
	while (pos < end && isSpace (text[pos]))
		++pos;
	if (pos >= end || (text[pos] != '"' && text[pos] != '\''))
		return false;
	const auto close = text.find (text[pos], pos + 1);
	if (close == std::string::npos || close > end)
		return false;
	return !equalsIgnoringCase (text.substr (pos + 1, close - pos - 1), "UTF-8");
}

bool isNameStart (unsigned char c)
{
	// Bytes of characters beyond ASCII pass: the parsers judge those themselves.
	return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

bool isNameChar (unsigned char c)
{
	return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isNCName (const std::string& s, size_t begin, size_t end)
{
	if (begin >= end || !isNameStart (static_cast<unsigned char> (s[begin])))
		return false;
	for (size_t i = begin + 1; i < end; ++i)
	{
		if (!isNameChar (static_cast<unsigned char> (s[i])))
			return false;
	}
	return true;
}

/** Splits a qualified name ("prefix:local" or "local"); false when it is not one. */
bool splitQName (const std::string& name, std::string& prefix)
{
	const auto colon = name.find (':');
	if (colon == std::string::npos)
	{
		prefix.clear ();
		return isNCName (name, 0, name.size ());
	}
	if (!isNCName (name, 0, colon) || !isNCName (name, colon + 1, name.size ()))
		return false;
	prefix = name.substr (0, colon);
	return true;
}

/** Checks what the parsers do not all check before passing each element on. */
class RuleChecker : public IContentHandler
{
public:
	explicit RuleChecker (IContentHandler& next) : next (next) {}

	bool startElement (const std::string& name, const Attributes& attributes) override
	{
		if (scopes.size () >= kMaxDepth)
			return false;
		std::vector<std::string> declared;
		for (size_t i = 0; i < attributes.size (); ++i)
		{
			const auto& attributeName = attributes[i].first;
			for (size_t j = 0; j < i; ++j)
			{
				if (attributes[j].first == attributeName)
					return false;
			}
			std::string prefix;
			if (attributeName != "xmlns" && !splitQName (attributeName, prefix))
				return false;
			if (prefix == "xmlns")
				declared.push_back (attributeName.substr (6));
		}
		scopes.push_back (std::move (declared));
		std::string prefix;
		if (!splitQName (name, prefix) || prefix == "xmlns" || !isDeclared (prefix))
			return false;
		for (const auto& attribute : attributes)
		{
			splitQName (attribute.first, prefix);
			if (prefix != "xmlns" && !isDeclared (prefix))
				return false;
		}
		return next.startElement (name, attributes);
	}

	bool endElement () override
	{
		if (scopes.empty ())
			return false;
		scopes.pop_back ();
		return next.endElement ();
	}

	/** Whether every element that started has ended. */
	bool isComplete () const { return scopes.empty (); }

private:
	bool isDeclared (const std::string& prefix) const
	{
		if (prefix.empty () || prefix == "xml")
			return true;
		return std::any_of (scopes.begin (), scopes.end (), [&] (const std::vector<std::string>& scope) {
			return std::find (scope.begin (), scope.end (), prefix) != scope.end ();
		});
	}

	IContentHandler& next;
	std::vector<std::vector<std::string>> scopes;
};

} // namespace

bool parse (const std::string& text, IContentHandler& handler)
{
	const size_t start = text.compare (0, 3, kByteOrderMark) == 0 ? 3 : 0;
	if (!isXmlUtf8 (text) || declaresAnotherEncoding (text, start))
		return false;
	RuleChecker checker (handler);
	return parseWithPlatformParser (text, checker, kMaxDepth) && checker.isComplete ();
}

} // namespace Xml
} // namespace VSTGUI
