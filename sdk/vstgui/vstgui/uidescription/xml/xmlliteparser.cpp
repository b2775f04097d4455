// The platform parser on Windows: XmlLite, loaded from the system folder when a description is
// read (MinGW has no import library for it).
#include "xmlreader.h"

#include "../../lib/platform/win32/widestring.h"

#include <windows.h>
#include <shlwapi.h>
#include <xmllite.h>

#include <climits>

namespace VSTGUI {
namespace Xml {

namespace {

using CreateXmlReaderFunc = HRESULT (WINAPI*) (REFIID, void**, IMalloc*);

/** Releases a COM pointer when it goes. */
template <class I>
class ComPtr
{
public:
	ComPtr () = default;
	~ComPtr () noexcept
	{
		if (p)
			p->Release ();
	}
	ComPtr (const ComPtr&) = delete;
	ComPtr& operator= (const ComPtr&) = delete;
	I** put () { return &p; }
	I* operator-> () const { return p; }
	I* get () const { return p; }

private:
	I* p {nullptr};
};

class Library
{
public:
	// Only the system folder: a module must not pick up an xmllite.dll from the host's folder.
	Library () : module (LoadLibraryExW (L"xmllite.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {}
	~Library () noexcept
	{
		if (module)
			FreeLibrary (module);
	}
	Library (const Library&) = delete;
	Library& operator= (const Library&) = delete;
	CreateXmlReaderFunc createReader () const
	{
		if (!module)
			return nullptr;
		// Through a plain function pointer: -Wextra warns of casts between function types.
		return reinterpret_cast<CreateXmlReaderFunc> (
		    reinterpret_cast<void (*) ()> (GetProcAddress (module, "CreateXmlReader")));
	}

private:
	HMODULE module;
};

std::string qualifiedName (IXmlReader* reader)
{
	const WCHAR* name = nullptr;
	UINT length = 0;
	if (FAILED (reader->GetQualifiedName (&name, &length)))
		return {};
	return Win32::toUtf8 (name, length);
}

bool readElement (IXmlReader* reader, IContentHandler& handler)
{
	// Asked before the reader moves to the attributes, which changes its answer.
	const bool empty = reader->IsEmptyElement ();
	const std::string name = qualifiedName (reader);
	Attributes attributes;
	for (HRESULT hr = reader->MoveToFirstAttribute (); hr == S_OK; hr = reader->MoveToNextAttribute ())
	{
		const WCHAR* value = nullptr;
		UINT length = 0;
		std::string attributeName = qualifiedName (reader);
		if (FAILED (reader->GetValue (&value, &length)))
			return false;
		attributes.emplace_back (std::move (attributeName), Win32::toUtf8 (value, length));
	}
	if (name.empty () || !handler.startElement (name, attributes))
		return false;
	return !empty || handler.endElement ();
}

} // namespace

bool parseWithPlatformParser (const std::string& text, IContentHandler& handler, uint32_t maxDepth)
{
	if (text.size () > UINT_MAX)
		return false;
	Library library;
	auto createReader = library.createReader ();
	if (!createReader)
		return false;
	// Scope: the reader and the stream go before the library does.
	{
		ComPtr<IXmlReader> reader;
		if (FAILED (createReader (__uuidof (IXmlReader), reinterpret_cast<void**> (reader.put ()), nullptr)))
			return false;
		ComPtr<IStream> stream;
		*stream.put () = SHCreateMemStream (reinterpret_cast<const BYTE*> (text.data ()),
		                                    static_cast<UINT> (text.size ()));
		if (!stream.get ())
			return false;
		// The handler's own limit is the one that counts; XmlLite's, a little above it, keeps the
		// reader itself from running away on an unclosed document.
		if (FAILED (reader->SetProperty (XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit)) ||
		    FAILED (reader->SetProperty (XmlReaderProperty_MaxElementDepth, maxDepth + 8)) ||
		    FAILED (reader->SetInput (stream.get ())))
			return false;
		XmlNodeType type;
		HRESULT hr;
		while ((hr = reader->Read (&type)) == S_OK)
		{
			if (type == XmlNodeType_Element)
			{
				if (!readElement (reader.get (), handler))
					return false;
			}
			else if (type == XmlNodeType_EndElement)
			{
				if (!handler.endElement ())
					return false;
			}
		}
		// S_FALSE: the end of the document; anything else is an error.
		return hr == S_FALSE;
	}
}

} // namespace Xml
} // namespace VSTGUI
