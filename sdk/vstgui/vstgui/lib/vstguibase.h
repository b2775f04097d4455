// Base types of the toolkit: reference counting, the object that receives messages, strings.
// Everything in VSTGUI runs on the host's UI thread unless a comment says otherwise.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

namespace VSTGUI {

using CCoord = double;
using UTF8StringPtr = const char*;
using IdStringPtr = const char*;

enum CMessageResult
{
	kMessageUnknown = 0,
	kMessageNotified = 1
};

/** Reference counting as VSTGUI does it: a new object holds one reference, held by its creator. */
class IReference
{
public:
	virtual ~IReference () noexcept = default;
	virtual void remember () = 0;
	virtual void forget () = 0;
};

template <typename Count>
class ReferenceCounted : virtual public IReference
{
public:
	ReferenceCounted () = default;
	ReferenceCounted (const ReferenceCounted&) : nbReference (1) {}
	ReferenceCounted& operator= (const ReferenceCounted&) { return *this; }

	void remember () override { ++nbReference; }
	void forget () override
	{
		if (--nbReference == 0)
		{
			beforeDelete ();
			delete this;
		}
	}
	virtual int32_t getNbReference () const { return nbReference; }
	/** Runs once, right before the last forget deletes the object. */
	virtual void beforeDelete () {}

private:
	Count nbReference {1};
};

using NonAtomicReferenceCounted = ReferenceCounted<int32_t>;
using AtomicReferenceCounted = ReferenceCounted<std::atomic<int32_t>>;

/** An object that can be sent messages (timers send CVSTGUITimer::kMsgTimer). */
class CBaseObject : public NonAtomicReferenceCounted
{
public:
	/** Messages are recognised by the identity of the pointer, not by their text. */
	virtual CMessageResult notify (CBaseObject* /*sender*/, IdStringPtr /*message*/)
	{
		return kMessageUnknown;
	}
};

/** Holds one reference to a reference-counted object. */
template <class I>
class SharedPointer
{
public:
	SharedPointer () noexcept = default;
	SharedPointer (I* p, bool remember = true) noexcept : ptr (p)
	{
		if (ptr && remember)
			ptr->remember ();
	}
	SharedPointer (const SharedPointer& o) noexcept : SharedPointer (o.ptr) {}
	SharedPointer (SharedPointer&& o) noexcept : ptr (std::exchange (o.ptr, nullptr)) {}
	~SharedPointer () noexcept
	{
		if (ptr)
			ptr->forget ();
	}
	SharedPointer& operator= (I* p) noexcept
	{
		if (p != ptr)
		{
			if (p)
				p->remember ();
			if (ptr)
				ptr->forget ();
			ptr = p;
		}
		return *this;
	}
	SharedPointer& operator= (const SharedPointer& o) noexcept { return *this = o.ptr; }
	SharedPointer& operator= (SharedPointer&& o) noexcept
	{
		if (this != &o)
		{
			if (ptr)
				ptr->forget ();
			ptr = std::exchange (o.ptr, nullptr);
		}
		return *this;
	}
	I* get () const noexcept { return ptr; }
	I* operator-> () const noexcept { return ptr; }
	I& operator* () const noexcept { return *ptr; }
	operator I* () const noexcept { return ptr; }
	explicit operator bool () const noexcept { return ptr != nullptr; }

private:
	I* ptr {nullptr};
};

/** Takes over the one reference that creating p gave. */
template <class I>
SharedPointer<I> owned (I* p) noexcept
{
	return SharedPointer<I> (p, false);
}

template <class I, typename... Args>
SharedPointer<I> makeOwned (Args&&... args)
{
	return SharedPointer<I> (new I (std::forward<Args> (args)...), false);
}

/** UTF-8 text, as VSTGUI passes titles and labels. */
class UTF8String
{
public:
	UTF8String () = default;
	UTF8String (UTF8StringPtr s) : str (s ? s : "") {}
	UTF8String (std::string s) : str (std::move (s)) {}

	const std::string& getString () const noexcept { return str; }
	UTF8StringPtr data () const noexcept { return str.data (); }
	UTF8StringPtr get () const noexcept { return str.data (); }
	size_t length () const noexcept { return str.length (); }
	bool empty () const noexcept { return str.empty (); }
	operator UTF8StringPtr () const noexcept { return str.data (); }
	bool operator== (const UTF8String& o) const noexcept { return str == o.str; }
	bool operator!= (const UTF8String& o) const noexcept { return str != o.str; }
	bool operator== (UTF8StringPtr o) const noexcept { return str == (o ? o : ""); }
	bool operator!= (UTF8StringPtr o) const noexcept { return !(*this == o); }

private:
	std::string str;
};

} // namespace VSTGUI
