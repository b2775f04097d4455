// Reading XML for UI descriptions: the platform's parser (expat on Linux, XmlLite on Windows)
// behind one interface, with the rules both must agree on kept here, so that a description
// reads the same, or fails the same, on every platform:
// - the text is UTF-8 (a byte order mark allowed), holds only characters XML allows, and
//   declares no other encoding;
// - no document type declaration (and so no entities but the predefined ones);
// - names are qualified names whose prefixes are declared; no attribute appears twice;
// - elements nest at most kMaxDepth deep.
// Text, comments and processing instructions are skipped. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace VSTGUI {
namespace Xml {

/** Attributes in document order: qualified name and value (references resolved), UTF-8. */
using Attributes = std::vector<std::pair<std::string, std::string>>;

class IContentHandler
{
public:
	virtual ~IContentHandler () noexcept = default;
	/** An element starts; false stops the parse as failed. */
	virtual bool startElement (const std::string& name, const Attributes& attributes) = 0;
	/** The element started last ends; false stops the parse as failed. */
	virtual bool endElement () = 0;
};

/** The deepest nesting of elements accepted; the root counts as 1. */
constexpr uint32_t kMaxDepth = 256;

/** Reads text, a whole document, into handler. False when it breaks a rule above, is not
    well-formed, or the handler stopped it; the handler may have seen part of it by then. */
bool parse (const std::string& text, IContentHandler& handler);

/** The platform's parser alone, without the rules above: what each back end provides. The
    handler refuses elements nested deeper than maxDepth; a parser with a depth limit of its own
    sets it above that. */
bool parseWithPlatformParser (const std::string& text, IContentHandler& handler, uint32_t maxDepth);

} // namespace Xml
} // namespace VSTGUI
