// Views that draw their own keyboard-focus indication.
#pragma once

#include "crect.h"

namespace VSTGUI {

class IFocusDrawing
{
public:
	virtual ~IFocusDrawing () noexcept = default;
	virtual bool drawFocusOnTop () = 0;
	/** The outline of the focus indication, in the parent's coordinates. */
	virtual bool getFocusRect (CRect& outRect) = 0;
};

} // namespace VSTGUI
