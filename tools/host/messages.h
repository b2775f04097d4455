// Reading and writing message attributes and state streams in the test's own types.
#pragma once

#include "public.sdk/source/common/memorystream.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <optional>
#include <string>
#include <vector>

namespace TestHost {

std::optional<Steinberg::int64> intAttribute (Steinberg::Vst::IMessage* message, const char* id);
std::optional<double> floatAttribute (Steinberg::Vst::IMessage* message, const char* id);
/** A string attribute as UTF-8 (at most 1023 UTF-16 units are read). */
std::optional<std::string> stringAttribute (Steinberg::Vst::IMessage* message, const char* id);
std::optional<std::vector<Steinberg::uint8>> binaryAttribute (Steinberg::Vst::IMessage* message,
                                                              const char* id);

/** Stores a UTF-8 text as the UTF-16 string attribute id. */
Steinberg::tresult setStringAttribute (Steinberg::Vst::IMessage* message, const char* id,
                                       const std::string& utf8);

std::string toUtf8 (const Steinberg::Vst::TChar* text);
std::basic_string<Steinberg::Vst::TChar> toUtf16 (const std::string& utf8);

/** A new memory stream holding bytes, positioned at its start. */
Steinberg::IPtr<Steinberg::MemoryStream> streamOf (const std::vector<Steinberg::uint8>& bytes);
Steinberg::IPtr<Steinberg::MemoryStream> newStream ();
/** Everything written to the stream. */
std::vector<Steinberg::uint8> bytesOf (Steinberg::MemoryStream* stream);

} // namespace TestHost
