// A button that shows a title over a gradient inside a frame. Kick style: pressed while the mouse
// is held inside it, value back to the minimum on release. On/off style: each click toggles.
// A press begins an edit and the release ends it, inside the button or not.
#pragma once

#include "../ccolor.h"
#include "../cfont.h"
#include "../cgradient.h"
#include "../ifocusdrawing.h"
#include "ccontrol.h"

namespace VSTGUI {

class CTextButton : public CControl, public IFocusDrawing
{
public:
	enum Style
	{
		kKickStyle = 0,
		kOnOffStyle
	};

	CTextButton (const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1,
	             UTF8StringPtr title = nullptr, Style style = kKickStyle);

	virtual void setTitle (const UTF8String& title);
	const UTF8String& getTitle () const { return title; }
	/** nullptr leaves the button without a font: it then draws no title. */
	virtual void setFont (CFontRef font);
	CFontRef getFont () const { return font; }
	virtual void setTextColor (const CColor& color);
	const CColor& getTextColor () const { return textColor; }
	virtual void setTextColorHighlighted (const CColor& color);
	const CColor& getTextColorHighlighted () const { return textColorHighlighted; }
	/** The background and the frame are drawn only while both gradients are set. */
	virtual void setGradient (CGradient* gradient);
	CGradient* getGradient () const { return gradient; }
	virtual void setGradientHighlighted (CGradient* gradient);
	CGradient* getGradientHighlighted () const { return gradientHighlighted; }
	virtual void setFrameColor (const CColor& color);
	const CColor& getFrameColor () const { return frameColor; }
	virtual void setFrameColorHighlighted (const CColor& color);
	const CColor& getFrameColorHighlighted () const { return frameColorHighlighted; }
	virtual void setFrameWidth (CCoord width);
	CCoord getFrameWidth () const { return frameWidth; }
	virtual void setRoundRadius (CCoord radius);
	CCoord getRoundRadius () const { return roundRadius; }
	virtual void setStyle (Style style);
	Style getStyle () const { return style; }
	virtual void setTextAlignment (CHoriTxtAlign align);
	CHoriTxtAlign getTextAlignment () const { return textAlignment; }

	// CView
	void draw (CDrawContext* context) override;
	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseCancel () override;

	// IFocusDrawing
	bool drawFocusOnTop () override { return false; }
	bool getFocusRect (CRect& outRect) override;

private:
	UTF8String title;
	SharedPointer<CFontDesc> font;
	SharedPointer<CGradient> gradient;
	SharedPointer<CGradient> gradientHighlighted;
	CColor textColor {kBlackCColor};
	CColor textColorHighlighted {kWhiteCColor};
	CColor frameColor {kBlackCColor};
	CColor frameColorHighlighted {kBlackCColor};
	CCoord frameWidth {1.};
	CCoord roundRadius {6.};
	Style style;
	CHoriTxtAlign textAlignment {kCenterText};
	float entryState {0.f};
};

} // namespace VSTGUI
