/*
 * Converts attribute lists, UTF-16 strings and memory streams into the test's std types and back.
 * Every attribute getter goes through attributesOf, so a null message, a message without
 * attributes, or a missing or mistyped attribute all yield nullopt. The stream helpers return
 * MemoryStreams whose reference the caller owns through IPtr.
 */
#include "host/messages.h"

#include "base/source/fstring.h"

namespace TestHost {

using namespace Steinberg;

namespace {

Vst::IAttributeList* attributesOf (Vst::IMessage* message)
{
	return message ? message->getAttributes () : nullptr;
}

} // namespace

std::optional<int64> intAttribute (Vst::IMessage* message, const char* id)
{
	int64 value = 0;
	auto* list = attributesOf (message);
	if (list && list->getInt (id, value) == kResultOk)
		return value;
	return std::nullopt;
}

std::optional<double> floatAttribute (Vst::IMessage* message, const char* id)
{
	double value = 0;
	auto* list = attributesOf (message);
	if (list && list->getFloat (id, value) == kResultOk)
		return value;
	return std::nullopt;
}

std::optional<std::string> stringAttribute (Vst::IMessage* message, const char* id)
{
	Vst::TChar text[1024] = {};
	auto* list = attributesOf (message);
	// getString takes the size in bytes, hence sizeof rather than the element count. Index 1023 is
	// zeroed afterwards, so the text ends inside the buffer even if the list filled it completely.
	if (list && list->getString (id, text, sizeof (text)) == kResultOk)
	{
		text[1023] = 0;
		return toUtf8 (text);
	}
	return std::nullopt;
}

std::optional<std::vector<uint8>> binaryAttribute (Vst::IMessage* message, const char* id)
{
	const void* data = nullptr;
	uint32 size = 0;
	auto* list = attributesOf (message);
	if (list && list->getBinary (id, data, size) == kResultOk)
	{
		auto* bytes = static_cast<const uint8*> (data);
		// If the list reports success with a null data pointer, the result is an empty vector
		// rather than size bytes read from null.
		return std::vector<uint8> (bytes, bytes + (bytes ? size : 0));
	}
	return std::nullopt;
}

tresult setStringAttribute (Vst::IMessage* message, const char* id, const std::string& utf8)
{
	auto* list = attributesOf (message);
	if (list == nullptr)
		return kInvalidArgument;
	return list->setString (id, toUtf16 (utf8).c_str ());
}

std::string toUtf8 (const Vst::TChar* text)
{
	if (text == nullptr)
		return {};
	String s (text);
	// toMultiByte switches s to its UTF-8 form, which text8 then returns.
	s.toMultiByte (kCP_Utf8);
	return s.text8 ();
}

std::basic_string<Vst::TChar> toUtf16 (const std::string& utf8)
{
	String s (utf8.c_str (), kCP_Utf8);
	return s.text16 ();
}

IPtr<MemoryStream> newStream ()
{
	return owned (new MemoryStream ());
}

IPtr<MemoryStream> streamOf (const std::vector<uint8>& bytes)
{
	IPtr<MemoryStream> stream = newStream ();
	int32 written = 0;
	if (!bytes.empty ())
		stream->write (const_cast<uint8*> (bytes.data ()), static_cast<int32> (bytes.size ()), &written);
	// Writing leaves the position at the end. Seeking back to 0 lets a reader start at the first
	// byte.
	stream->seek (0, IBStream::kIBSeekSet, nullptr);
	return stream;
}

std::vector<uint8> bytesOf (MemoryStream* stream)
{
	if (stream == nullptr || stream->getData () == nullptr)
		return {};
	auto* data = reinterpret_cast<const uint8*> (stream->getData ());
	return std::vector<uint8> (data, data + stream->getSize ());
}

} // namespace TestHost
