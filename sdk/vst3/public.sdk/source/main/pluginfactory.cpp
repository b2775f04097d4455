/*
 * Implements the module's plug-in factory. Each registered class is stored as both a UTF-8
 * PClassInfo2 and a UTF-16 PClassInfoW, converted with the bounded routines below, so every query
 * form is answered with a copy of a stored record. Hosts enumerate classes by index and create
 * instances by class ID through the registered creator. The factory also holds one counted
 * reference to the host context.
 */
#include "public.sdk/source/main/pluginfactory.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

// Hosts copy these records as raw memory: pin the layouts they expect.
static_assert (sizeof (Steinberg::PFactoryInfo) == 452, "PFactoryInfo layout");
static_assert (sizeof (Steinberg::PClassInfo) == 116, "PClassInfo layout");
static_assert (sizeof (Steinberg::PClassInfo2) == 440, "PClassInfo2 layout");
static_assert (sizeof (Steinberg::PClassInfoW) == 696, "PClassInfoW layout");
static_assert (sizeof (Steinberg::char16) == 2, "UTF-16 code unit");

Steinberg::CPluginFactory* gPluginFactory = nullptr;

namespace Steinberg {
namespace {

// Bounded conversions between the 8-bit (UTF-8) and the UTF-16 records. Both read at most the
// source field, stop at its terminator and always terminate the destination, truncating on a
// whole character.

void utf8ToUtf16 (const char8* src, size_t srcSize, char16* dst, size_t dstSize)
{
	// in indexes src and out indexes dst; src is read only below srcSize, and the loop also ends
	// at a 0 byte.
	size_t in = 0;
	size_t out = 0;
	auto byteAt = [&] (size_t i) { return static_cast<uint8> (src[i]); };
	while (in < srcSize && src[in] != 0)
	{
		uint32 c = byteAt (in);
		// extra is the number of continuation bytes the lead byte announces (0 to 3); 4 marks a
		// stray continuation byte or an impossible lead, which is always invalid.
		size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2
		                                 : (c & 0xF8) == 0xF0 ? 3 : 4;
		bool valid = extra < 4 && in + extra < srcSize;
		if (valid && extra > 0)
		{
			// Keeps the lead byte's payload bits (0x1F, 0x0F or 0x07). For C3 A9 this gives 0x03,
			// then (0x03 << 6) | 0x29 = 0xE9.
			c &= 0x3Fu >> extra;
			for (size_t k = 1; k <= extra; ++k)
			{
				uint32 b = byteAt (in + k);
				// A non-continuation byte, the 0 terminator included, makes the sequence invalid;
				// only one byte is then consumed, so this byte is decoded afresh.
				if ((b & 0xC0) != 0x80)
				{
					valid = false;
					break;
				}
				c = (c << 6) | (b & 0x3F);
			}
			static const uint32 minimum[] = {0, 0x80, 0x800, 0x10000};
			// Rejects overlong forms (below the least value the length can carry), values past
			// U+10FFFF and surrogate code points.
			if (valid && (c < minimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
				valid = false;
		}
		in += valid ? extra + 1 : 1;
		if (!valid)
			c = 0xFFFD;
		size_t units = c >= 0x10000 ? 2 : 1;
		// Keeps one slot for the terminator and never writes half a surrogate pair; a character
		// that does not fit ends decoding.
		if (out + units >= dstSize)
			break;
		if (units == 2)
		{
			// Example: U+1F600 minus 0x10000 is 0xF600, giving 0xD83D (0xD800 + 0x3D) and 0xDE00
			// (0xDC00 + 0x200).
			c -= 0x10000;
			dst[out++] = static_cast<char16> (0xD800 + (c >> 10));
			dst[out++] = static_cast<char16> (0xDC00 + (c & 0x3FF));
		}
		else
			dst[out++] = static_cast<char16> (c);
	}
	// Zeroes everything after the text; because out stays below dstSize, a non-empty dst always
	// ends with 0.
	std::fill (dst + out, dst + dstSize, char16 (0));
}

void utf16ToUtf8 (const char16* src, size_t srcSize, char8* dst, size_t dstSize)
{
	size_t in = 0;
	size_t out = 0;
	while (in < srcSize && src[in] != 0)
	{
		uint32 c = static_cast<uint16> (src[in++]);
		// A high surrogate followed by a low one forms one code point, and the low half is
		// consumed only then; a lone surrogate becomes U+FFFD.
		if (c >= 0xD800 && c <= 0xDBFF && in < srcSize && static_cast<uint16> (src[in]) >= 0xDC00 &&
		    static_cast<uint16> (src[in]) <= 0xDFFF)
			c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint16> (src[in++]) - 0xDC00);
		else if (c >= 0xD800 && c <= 0xDFFF)
			c = 0xFFFD;
		char8 bytes[4];
		size_t n = 0;
		if (c < 0x80)
			bytes[n++] = static_cast<char8> (c);
		else if (c < 0x800)
		{
			bytes[n++] = static_cast<char8> (0xC0 | (c >> 6));
			bytes[n++] = static_cast<char8> (0x80 | (c & 0x3F));
		}
		else if (c < 0x10000)
		{
			bytes[n++] = static_cast<char8> (0xE0 | (c >> 12));
			bytes[n++] = static_cast<char8> (0x80 | ((c >> 6) & 0x3F));
			bytes[n++] = static_cast<char8> (0x80 | (c & 0x3F));
		}
		else
		{
			bytes[n++] = static_cast<char8> (0xF0 | (c >> 18));
			bytes[n++] = static_cast<char8> (0x80 | ((c >> 12) & 0x3F));
			bytes[n++] = static_cast<char8> (0x80 | ((c >> 6) & 0x3F));
			bytes[n++] = static_cast<char8> (0x80 | (c & 0x3F));
		}
		// Stops before a character whose bytes would not all fit with the terminator, so no
		// sequence is cut.
		if (out + n >= dstSize)
			break;
		std::memcpy (dst + out, bytes, n);
		out += n;
	}
	std::fill (dst + out, dst + dstSize, char8 (0));
}

template <size_t N, size_t M>
void convert (char16 (&dst)[N], const char8 (&src)[M])
{
	utf8ToUtf16 (src, M, dst, N);
}

template <size_t N, size_t M>
void convert (char8 (&dst)[N], const char16 (&src)[M])
{
	utf16ToUtf8 (src, M, dst, N);
}

// The shared N makes copying between fields of different sizes a compile error.
template <size_t N>
void copyField (char8 (&dst)[N], const char8 (&src)[N])
{
	std::memcpy (dst, src, N);
}

// category and subCategories are 8-bit in both records and copied as bytes; only the four text
// fields change encoding, truncated when they do not fit.
PClassInfoW wideFrom (const PClassInfo2& info)
{
	PClassInfoW w;
	std::memcpy (w.cid, info.cid, sizeof (TUID));
	w.cardinality = info.cardinality;
	copyField (w.category, info.category);
	convert (w.name, info.name);
	w.classFlags = info.classFlags;
	copyField (w.subCategories, info.subCategories);
	convert (w.vendor, info.vendor);
	convert (w.version, info.version);
	convert (w.sdkVersion, info.sdkVersion);
	return w;
}

PClassInfo2 narrowFrom (const PClassInfoW& w)
{
	PClassInfo2 info;
	std::memcpy (info.cid, w.cid, sizeof (TUID));
	info.cardinality = w.cardinality;
	copyField (info.category, w.category);
	convert (info.name, w.name);
	info.classFlags = w.classFlags;
	copyField (info.subCategories, w.subCategories);
	convert (info.vendor, w.vendor);
	convert (info.version, w.version);
	convert (info.sdkVersion, w.sdkVersion);
	return info;
}

} // namespace

CPluginFactory::CPluginFactory (const PFactoryInfo& info) : factoryInfo (info)
{
	FUNKNOWN_CTOR
}

CPluginFactory::~CPluginFactory ()
{
	if (gPluginFactory == this)
		gPluginFactory = nullptr;
	if (hostContext)
		hostContext->release ();
	FUNKNOWN_DTOR
}

IMPLEMENT_REFCOUNT (CPluginFactory)

tresult PLUGIN_API CPluginFactory::queryInterface (const TUID _iid, void** obj)
{
	if (obj == nullptr)
		return kInvalidArgument;
	QUERY_INTERFACE (_iid, obj, FUnknown::iid, IPluginFactory)
	QUERY_INTERFACE (_iid, obj, IPluginFactory::iid, IPluginFactory)
	QUERY_INTERFACE (_iid, obj, IPluginFactory2::iid, IPluginFactory2)
	QUERY_INTERFACE (_iid, obj, IPluginFactory3::iid, IPluginFactory3)
	*obj = nullptr;
	return kNoInterface;
}

bool CPluginFactory::addEntry (const PClassInfo2& info, const PClassInfoW& infoW,
                               CreateInstanceFunction createFunc, void* context)
{
	// Duplicates are found by a linear scan, so the first registration of an ID wins and
	// createInstance never meets two entries for one ID.
	if (createFunc == nullptr || isClassRegistered (FUID::fromTUID (info.cid)))
		return false;
	classes.push_back ({info, infoW, createFunc, context});
	return true;
}

bool CPluginFactory::registerClass (const PClassInfo* info, CreateInstanceFunction createFunc,
                                    void* context)
{
	if (info == nullptr)
		return false;
	// PClassInfo has only these four fields; the other PClassInfo2 fields keep what its default
	// constructor gives them.
	PClassInfo2 info2;
	std::memcpy (info2.cid, info->cid, sizeof (TUID));
	info2.cardinality = info->cardinality;
	copyField (info2.category, info->category);
	copyField (info2.name, info->name);
	return addEntry (info2, wideFrom (info2), createFunc, context);
}

bool CPluginFactory::registerClass (const PClassInfo2* info, CreateInstanceFunction createFunc,
                                    void* context)
{
	if (info == nullptr)
		return false;
	return addEntry (*info, wideFrom (*info), createFunc, context);
}

bool CPluginFactory::registerClass (const PClassInfoW* info, CreateInstanceFunction createFunc,
                                    void* context)
{
	if (info == nullptr)
		return false;
	return addEntry (narrowFrom (*info), *info, createFunc, context);
}

bool CPluginFactory::isClassRegistered (const FUID& cid) const
{
	for (const auto& entry : classes)
		if (FUID::fromTUID (entry.info.cid) == cid)
			return true;
	return false;
}

void CPluginFactory::removeAllClasses ()
{
	classes.clear ();
}

// Negative indexes and indexes at or past countClasses give null, which callers answer with
// kInvalidArgument.
const CPluginFactory::ClassEntry* CPluginFactory::entryAt (int32 index) const
{
	if (index < 0 || index >= static_cast<int32> (classes.size ()))
		return nullptr;
	return &classes[static_cast<size_t> (index)];
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo (PFactoryInfo* info)
{
	if (info == nullptr)
		return kInvalidArgument;
	*info = factoryInfo;
	return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses ()
{
	return static_cast<int32> (classes.size ());
}

tresult PLUGIN_API CPluginFactory::getClassInfo (int32 index, PClassInfo* info)
{
	const ClassEntry* entry = entryAt (index);
	if (info == nullptr || entry == nullptr)
		return kInvalidArgument;
	std::memcpy (info->cid, entry->info.cid, sizeof (TUID));
	info->cardinality = entry->info.cardinality;
	copyField (info->category, entry->info.category);
	copyField (info->name, entry->info.name);
	return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2 (int32 index, PClassInfo2* info)
{
	const ClassEntry* entry = entryAt (index);
	if (info == nullptr || entry == nullptr)
		return kInvalidArgument;
	*info = entry->info;
	return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode (int32 index, PClassInfoW* info)
{
	const ClassEntry* entry = entryAt (index);
	if (info == nullptr || entry == nullptr)
		return kInvalidArgument;
	*info = entry->infoW;
	return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance (FIDString cid, FIDString _iid, void** obj)
{
	// *obj is cleared before the other checks, so every failure below leaves null there.
	if (obj == nullptr)
		return kInvalidArgument;
	*obj = nullptr;
	if (cid == nullptr || _iid == nullptr)
		return kInvalidArgument;
	for (const auto& entry : classes)
	{
		// Compares the class ID bytes; the first match is the only one.
		if (!FUnknownPrivate::iidEqual (entry.info.cid, cid))
			continue;
		FUnknown* instance = entry.create (entry.context);
		if (instance == nullptr)
			return kOutOfMemory;
		tresult result = instance->queryInterface (_iid, obj);
		// The new object's first reference is ours: after the query the caller holds the only one,
		// and an interface the class does not answer leaves nothing behind.
		instance->release ();
		// Any failed query is reported as kNoInterface, whatever code queryInterface returned.
		if (result != kResultOk)
		{
			*obj = nullptr;
			return kNoInterface;
		}
		return kResultOk;
	}
	return kNoInterface;
}

tresult PLUGIN_API CPluginFactory::setHostContext (FUnknown* context)
{
	// addRef comes before release, so passing the context already held never drops its count to
	// zero in between; null only releases the old one.
	if (context)
		context->addRef ();
	if (hostContext)
		hostContext->release ();
	hostContext = context;
	return kResultOk;
}

} // namespace Steinberg
