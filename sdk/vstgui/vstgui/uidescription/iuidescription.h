// What a UI description resolves for the views built from it: names of bitmaps, fonts,
// colours, gradients and control tags.
#pragma once

#include "../lib/ccolor.h"
#include "../lib/vstguibase.h"
#include "../lib/vstguifwd.h"

namespace VSTGUI {

class IUIDescription
{
public:
	virtual ~IUIDescription () noexcept = default;

	/** nullptr for an unknown name. */
	virtual CBitmap* getBitmap (UTF8StringPtr name) const = 0;
	virtual CFontDesc* getFont (UTF8StringPtr name) const = 0;
	/** Fills color from a colour name or a "#RRGGBB[AA]" value and answers true; leaves it
	    unchanged and answers false otherwise. */
	virtual bool getColor (UTF8StringPtr name, CColor& color) const = 0;
	virtual CGradient* getGradient (UTF8StringPtr name) const = 0;
	/** The tag of a control-tag name, as the current controller sees it; -1 for unknown. */
	virtual int32_t getTagForName (UTF8StringPtr name) const = 0;
	virtual IControlListener* getControlListener (UTF8StringPtr name) const = 0;
	virtual IController* getController () const = 0;

	static const IdStringPtr kCustomViewName;
};

} // namespace VSTGUI
