// A button drawn from a bitmap of two images stacked vertically: released above, pressed below.
// A click reports begin edit, the value going to the maximum and back, end edit.
#pragma once

#include "ccontrol.h"

namespace VSTGUI {

class CKickButton : public CControl
{
public:
	CKickButton (const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background,
	             const CPoint& offset = CPoint (0, 0));

	/** Height of one image in the bitmap; the view's height unless set. */
	void setHeightOfOneImage (CCoord height);
	CCoord getHeightOfOneImage () const { return heightOfOneImage; }

	void draw (CDrawContext* context) override;
	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseCancel () override;

private:
	CPoint offset;
	CCoord heightOfOneImage;
};

} // namespace VSTGUI
