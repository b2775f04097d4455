/*
 * Keeps a list of menu items whose chosen index is the control's value. popup sizes a list view
 * from the font and titles, places it in frame coordinates and makes it the frame's modal view. On
 * a release over an enabled entry, the list closes itself and calls chooseEntry, which wraps
 * setValue and valueChanged in one edit. Adding and removing entries keeps currentIndex on the
 * same item and keeps the maximum at the last index.
 */
#include "coptionmenu.h"

#include "../cdrawcontext.h"
#include "../cframe.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

namespace {

// The pop-up list: a view above all others in the frame, in frame coordinates, that takes all
// mouse input while shown. A press outside closes it; a release on an entry picks it.
class OptionMenuPopup : public CView
{
public:
	// Starts with the current entry highlighted; when there is no current entry (-1), nothing is
	// highlighted.
	OptionMenuPopup (const CRect& size, COptionMenu* menu, CCoord entryHeight)
	: CView (size), menu (menu), entryHeight (entryHeight), highlighted (menu->getCurrentIndex ())
	{
	}

	void draw (CDrawContext* context) override
	{
		context->setFillColor (menu->getBackColor ());
		context->drawRect (size, kDrawFilled);
		for (int32_t i = 0; i < menu->getNbEntries (); ++i)
		{
			CMenuItem* item = menu->getEntry (i);
			CRect r = entryRect (i);
			if (item->isSeparator ())
			{
				context->setFrameColor (menu->getFontColor ());
				context->drawLine ({r.left + 4, std::floor (r.getCenter ().y) + 0.5},
				                   {r.right - 4, std::floor (r.getCenter ().y) + 0.5});
				continue;
			}
			// Disabled, title and separator entries are never highlighted; a highlighted entry is
			// drawn inverted, with text in the background colour on the font colour.
			bool hl = i == highlighted && item->isEnabled ();
			if (hl)
			{
				context->setFillColor (menu->getFontColor ());
				context->drawRect (r, kDrawFilled);
			}
			context->setFont (menu->getFont ());
			context->setFontColor (hl ? menu->getBackColor () : menu->getFontColor ());
			CRect textRect (r);
			textRect.inset (8, 0);
			context->drawString (item->getTitle (), textRect, kLeftText);
		}
		context->setFrameColor (menu->getFontColor ());
		context->setLineWidth (1.);
		context->drawRect (size, kDrawStroked);
	}

	CMouseEventResult onMouseDown (CPoint& where, const CButtonState&) override
	{
		if (!size.pointInside (where))
		{
			close ();
			return kMouseEventHandled;
		}
		highlight (indexAt (where));
		return kMouseEventHandled;
	}

	CMouseEventResult onMouseMoved (CPoint& where, const CButtonState&) override
	{
		if (size.pointInside (where))
			highlight (indexAt (where));
		return kMouseEventHandled;
	}

	CMouseEventResult onMouseUp (CPoint& where, const CButtonState&) override
	{
		if (!size.pointInside (where))
			return kMouseEventHandled; // the release of the press that opened the list
		int32_t index = indexAt (where);
		CMenuItem* item = menu->getEntry (index);
		// A release over a title, separator or disabled entry is ignored and the list stays open.
		if (!item || !item->isEnabled ())
			return kMouseEventHandled;
		// The menu is held in a local because closing can release this list and its member menu
		// with it; only locals are used after close.
		SharedPointer<COptionMenu> keep (menu);
		close ();
		// The menu may have been removed from its frame while the list was open.
		if (keep->isAttached ())
			keep->chooseEntry (index);
		return kMouseEventHandled;
	}

private:
	CRect entryRect (int32_t index) const
	{
		// Entries start one pixel in from the border: with top 100 and entryHeight 20, entry 2
		// spans 141 to 161.
		CRect r (size.left + 1, size.top + 1 + index * entryHeight, size.right - 1,
		         size.top + 1 + (index + 1) * entryHeight);
		return r;
	}
	int32_t indexAt (const CPoint& where) const
	{
		auto index = static_cast<int32_t> (std::floor ((where.y - size.top - 1) / entryHeight));
		// The index is clamped to the first and last entry: y 145 with top 100 gives floor(44 /
		// 20) = 2, and a point in the bottom border gives the last entry.
		return std::max (0, std::min (index, menu->getNbEntries () - 1));
	}
	void highlight (int32_t index)
	{
		if (index != highlighted)
		{
			highlighted = index;
			invalid ();
		}
	}
	void close ()
	{
		if (auto frame = getFrame ())
			frame->setModalView (nullptr);
	}

	SharedPointer<COptionMenu> menu;
	CCoord entryHeight;
	int32_t highlighted;
};

} // namespace

COptionMenu::COptionMenu (const CRect& size, IControlListener* listener, int32_t tag,
                          CBitmap* background, CBitmap* /*bgWhenClick*/, int32_t style)
: CParamDisplay (size, background, style)
{
	// CParamDisplay's constructor passes no listener and tag -1, so both are set here; bgWhenClick
	// is not used.
	setListener (listener);
	setTag (tag);
	setMin (0.f);
	setMax (0.f);
	setWantsFocus (true);
}

COptionMenu::~COptionMenu () noexcept = default;

void COptionMenu::updateRange ()
{
	setMax (static_cast<float> (std::max (0, getNbEntries () - 1)));
}

CMenuItem* COptionMenu::addEntry (CMenuItem* item, int32_t index)
{
	if (!item)
		return nullptr;
	auto owned = VSTGUI::owned (item);
	if (index < 0 || index >= getNbEntries ())
		items.push_back (owned);
	else
	{
		items.insert (items.begin () + index, owned);
		// An insert at or before the current entry moves the index down by one so it still names
		// the same item: current 2, insert at 1, current becomes 3.
		if (currentIndex >= index)
			++currentIndex;
	}
	updateRange ();
	return item;
}

CMenuItem* COptionMenu::addEntry (const UTF8String& title, int32_t index, int32_t itemFlags)
{
	if (title == "-")
		return addSeparator (index);
	return addEntry (new CMenuItem (title, itemFlags), index);
}

CMenuItem* COptionMenu::addSeparator (int32_t index)
{
	return addEntry (new CMenuItem ("", CMenuItem::kSeparator), index);
}

bool COptionMenu::removeEntry (int32_t index)
{
	if (index < 0 || index >= getNbEntries ())
		return false;
	items.erase (items.begin () + index);
	// Removing the current entry leaves no current entry; removing one above it moves the index
	// back by one.
	if (currentIndex == index)
		currentIndex = -1;
	else if (currentIndex > index)
		--currentIndex;
	updateRange ();
	setDirty (true);
	return true;
}

bool COptionMenu::removeAllEntry ()
{
	items.clear ();
	currentIndex = -1;
	updateRange ();
	setDirty (true);
	return true;
}

CMenuItem* COptionMenu::getEntry (int32_t index) const
{
	if (index < 0 || index >= getNbEntries ())
		return nullptr;
	return items[static_cast<size_t> (index)];
}

void COptionMenu::setValue (float val)
{
	// The negated test also rejects NaN. The index is the value truncated: with 3 entries, 2.9
	// picks entry 2 while 3.0 is ignored. The base class receives the untruncated value.
	if (!(val >= 0.f) || static_cast<int64_t> (val) >= getNbEntries ())
		return;
	currentIndex = static_cast<int32_t> (val);
	CParamDisplay::setValue (val);
	setDirty (true);
}

void COptionMenu::chooseEntry (int32_t index)
{
	if (!getEntry (index))
		return;
	beginEdit ();
	setValue (static_cast<float> (index));
	valueChanged ();
	endEdit ();
}

std::string COptionMenu::getDisplayText () const
{
	auto item = getCurrent ();
	return item ? item->getTitle ().getString () : std::string ();
}

bool COptionMenu::popup ()
{
	CFrame* frame = getFrame ();
	if (!frame || !isAttached () || getNbEntries () == 0)
		return false;
	const CFontDesc* f = getFont ();
	// The entry height is the font size plus 8, rounded up, with a minimum of 18: size 12 gives 20
	// and size 9 gives 18; without a font, size 12 is assumed.
	const CCoord entryHeight = std::max (18., std::ceil ((f ? f->getSize () : 12.) + 8.));
	CCoord width = getWidth ();
	for (const auto& item : items)
	{
		// Roughly: wide enough for the longest title at the font's size.
		width = std::max (width, item->getTitle ().length () * (f ? f->getSize () : 12.) * 0.6 + 24.);
	}
	CPoint topLeft (size.left, size.bottom);
	localToFrame (topLeft);
	// The list is placed under the menu in frame coordinates; the 2 extra pixels are the one-pixel
	// border at top and bottom that entryRect leaves.
	CRect r (topLeft, CPoint (width, entryHeight * getNbEntries () + 2));
	// Keep the list inside the frame: above the menu when it does not fit below.
	if (r.bottom > frame->getHeight ())
	{
		CPoint above (size.left, size.top);
		localToFrame (above);
		r.offset (0, above.y - r.bottom);
	}
	// This runs after the flip, so when the list fits neither below nor above, its top stays at
	// the frame's top.
	if (r.top < 0)
		r.offset (0, -r.top);
	if (r.right > frame->getWidth ())
		r.offset (std::max (-r.left, frame->getWidth () - r.right), 0);
	auto list = makeOwned<OptionMenuPopup> (r, this, entryHeight);
	frame->setModalView (list);
	return true;
}

CMouseEventResult COptionMenu::onMouseDown (CPoint&, const CButtonState& buttons)
{
	if (!buttons.isLeftButton ())
		return kMouseEventNotHandled;
	// Once the list is shown it takes the mouse, so the menu asks for no moved or up events for
	// this press.
	popup ();
	return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

} // namespace VSTGUI
