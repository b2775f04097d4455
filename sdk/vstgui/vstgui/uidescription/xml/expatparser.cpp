// The platform parser on Linux: expat.
#include "xmlreader.h"

#include <expat.h>

#include <algorithm>

namespace VSTGUI {
namespace Xml {

namespace {

struct ParseState
{
	XML_Parser parser;
	IContentHandler& handler;
	bool stopped {false};
};

void stop (ParseState& state)
{
	state.stopped = true;
	XML_StopParser (state.parser, XML_FALSE);
}

void XMLCALL onStartElement (void* userData, const XML_Char* name, const XML_Char** atts)
{
	auto& state = *static_cast<ParseState*> (userData);
	if (state.stopped) // expat may still report what it had read when it was stopped
		return;
	Attributes attributes;
	for (int i = 0; atts[i] && atts[i + 1]; i += 2)
		attributes.emplace_back (atts[i], atts[i + 1]);
	if (!state.handler.startElement (name, attributes))
		stop (state);
}

void XMLCALL onEndElement (void* userData, const XML_Char*)
{
	auto& state = *static_cast<ParseState*> (userData);
	if (state.stopped)
		return;
	if (!state.handler.endElement ())
		stop (state);
}

// Entities declared in a DTD could expand without bound, and XmlLite refuses DTDs: so does this.
void XMLCALL onDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
	auto& state = *static_cast<ParseState*> (userData);
	if (!state.stopped)
		stop (state);
}

} // namespace

bool parseWithPlatformParser (const std::string& text, IContentHandler& handler, uint32_t /*maxDepth*/)
{
	XML_Parser parser = XML_ParserCreate (nullptr);
	if (!parser)
		return false;
	ParseState state {parser, handler};
	XML_SetUserData (parser, &state);
	XML_SetElementHandler (parser, onStartElement, onEndElement);
	XML_SetStartDoctypeDeclHandler (parser, onDoctype);
	bool ok = true;
	// expat takes int lengths: feed large texts in pieces.
	const size_t chunk = 1 << 20;
	size_t offset = 0;
	do
	{
		const size_t len = std::min (chunk, text.size () - offset);
		const bool last = offset + len == text.size ();
		if (XML_Parse (parser, text.data () + offset, static_cast<int> (len), last) != XML_STATUS_OK)
		{
			ok = false;
			break;
		}
		offset += len;
	} while (offset < text.size ());
	XML_ParserFree (parser);
	return ok;
}

} // namespace Xml
} // namespace VSTGUI
