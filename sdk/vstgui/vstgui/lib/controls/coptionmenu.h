// A menu of text entries. Its value is the index of the chosen entry; a click opens a pop-up list
// in the frame, and picking an entry there is one edit (begin, value, end).
#pragma once

#include "cparamdisplay.h"

#include <vector>

namespace VSTGUI {

class CMenuItem : public NonAtomicReferenceCounted
{
public:
	enum Flags
	{
		kNoFlags = 0,
		kDisabled = 1 << 0,
		kTitle = 1 << 1,
		kChecked = 1 << 2,
		kSeparator = 1 << 3
	};

	explicit CMenuItem (const UTF8String& title, int32_t flags = kNoFlags) : title (title), flags (flags) {}

	const UTF8String& getTitle () const { return title; }
	void setTitle (const UTF8String& t) { title = t; }
	int32_t getFlags () const { return flags; }
	bool isEnabled () const { return !(flags & (kDisabled | kTitle | kSeparator)); }
	bool isSeparator () const { return (flags & kSeparator) != 0; }
	bool isChecked () const { return (flags & kChecked) != 0; }

private:
	UTF8String title;
	int32_t flags;
};

class COptionMenu : public CParamDisplay
{
public:
	COptionMenu (const CRect& size, IControlListener* listener, int32_t tag,
	             CBitmap* background = nullptr, CBitmap* bgWhenClick = nullptr, int32_t style = 0);
	~COptionMenu () noexcept override;

	/** Inserts the item at index, or appends it for -1 (or an index past the end); the menu
	    takes over the caller's reference. */
	CMenuItem* addEntry (CMenuItem* item, int32_t index = -1);
	CMenuItem* addEntry (const UTF8String& title, int32_t index = -1,
	                     int32_t itemFlags = CMenuItem::kNoFlags);
	CMenuItem* addSeparator (int32_t index = -1);
	bool removeEntry (int32_t index);
	bool removeAllEntry ();
	int32_t getNbEntries () const { return static_cast<int32_t> (items.size ()); }
	CMenuItem* getEntry (int32_t index) const;
	CMenuItem* getCurrent () const { return getEntry (currentIndex); }
	int32_t getCurrentIndex () const { return currentIndex; }

	/** Chooses the entry with the index val (truncated); a value below 0 or not below the number
	    of entries is ignored. */
	void setValue (float val) override;
	/** What picking an entry in the pop-up does: begin edit, set the value, valueChanged, end edit. */
	void chooseEntry (int32_t index);
	/** Opens the pop-up list; the pick arrives later through chooseEntry. */
	bool popup ();

	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;

protected:
	std::string getDisplayText () const override;

private:
	void updateRange ();

	std::vector<SharedPointer<CMenuItem>> items;
	int32_t currentIndex {-1};
};

} // namespace VSTGUI
