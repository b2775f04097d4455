// UTF-8 (the toolkit's strings) to UTF-16 (Windows') and back.
#pragma once

#include <cstddef>
#include <string>

namespace VSTGUI {
namespace Win32 {

/** Invalid UTF-8 sequences become U+FFFD. */
std::wstring toWide (const std::string& utf8);
/** length in UTF-16 units; unpaired surrogates become U+FFFD. */
std::string toUtf8 (const wchar_t* text, size_t length);

} // namespace Win32
} // namespace VSTGUI
