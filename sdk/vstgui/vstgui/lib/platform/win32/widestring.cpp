/*
 * Converts UTF-8 std::string to UTF-16 std::wstring and back in two passes: the first call
 * measures the output and the second fills a buffer of exactly that size. Empty, null or
 * unconvertible input gives an empty string.
 */
#include "widestring.h"

#include <windows.h>

#include <climits>

namespace VSTGUI {
namespace Win32 {

std::wstring toWide (const std::string& utf8)
{
	// The Win32 calls take int lengths, so longer input is refused rather than truncated.
	if (utf8.empty () || utf8.size () > INT_MAX)
		return {};
	const int length = static_cast<int> (utf8.size ());
	// The length is given explicitly, so no terminating null is counted or written into result.
	const int size = MultiByteToWideChar (CP_UTF8, 0, utf8.data (), length, nullptr, 0);
	if (size <= 0)
		return {};
	std::wstring result (static_cast<size_t> (size), L'\0');
	MultiByteToWideChar (CP_UTF8, 0, utf8.data (), length, &result[0], size);
	return result;
}

std::string toUtf8 (const wchar_t* text, size_t length)
{
	if (!text || length == 0 || length > INT_MAX)
		return {};
	const int n = static_cast<int> (length);
	const int size = WideCharToMultiByte (CP_UTF8, 0, text, n, nullptr, 0, nullptr, nullptr);
	if (size <= 0)
		return {};
	std::string result (static_cast<size_t> (size), '\0');
	WideCharToMultiByte (CP_UTF8, 0, text, n, &result[0], size, nullptr, nullptr);
	return result;
}

} // namespace Win32
} // namespace VSTGUI
