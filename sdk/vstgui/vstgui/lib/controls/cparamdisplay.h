// A control that shows a text in a font and colours over a background, with an optional frame.
#pragma once

#include "../ccolor.h"
#include "../cfont.h"
#include "ccontrol.h"

#include <string>

namespace VSTGUI {

class CParamDisplay : public CControl
{
public:
	// Bit flags that are OR-ed into style and tested one by one while drawing.
	enum Style
	{
		k3DIn = 1 << 0,
		k3DOut = 1 << 1,
		kNoTextStyle = 1 << 2,
		kNoDrawStyle = 1 << 3,
		kShadowText = 1 << 4,
		kRoundRectStyle = 1 << 5,
		kNoFrame = 1 << 6
	};

	// The background may be nullptr; the view then fills with backColor unless it is transparent.
	CParamDisplay (const CRect& size, CBitmap* background = nullptr, int32_t style = 0);

	virtual void setFont (CFontRef font);
	CFontRef getFont () const { return font; }
	virtual void setFontColor (const CColor& color);
	const CColor& getFontColor () const { return fontColor; }
	virtual void setBackColor (const CColor& color);
	const CColor& getBackColor () const { return backColor; }
	virtual void setFrameColor (const CColor& color);
	const CColor& getFrameColor () const { return frameColor; }
	virtual void setHoriAlign (CHoriTxtAlign align);
	CHoriTxtAlign getHoriAlign () const { return horiAlign; }
	virtual void setStyle (int32_t newStyle);
	int32_t getStyle () const { return style; }
	virtual void setRoundRectRadius (CCoord radius);
	CCoord getRoundRectRadius () const { return roundRectRadius; }
	virtual void setFrameWidth (CCoord width);
	CCoord getFrameWidth () const { return frameWidth; }
	virtual void setTextInset (const CPoint& inset);
	const CPoint& getTextInset () const { return textInset; }

	void draw (CDrawContext* context) override;

protected:
	/** The text shown; the value as a number unless a subclass says otherwise. */
	virtual std::string getDisplayText () const;
	// These are non-virtual steps of draw that a subclass overriding draw can call: drawBack draws
	// the background and frame, and drawPlatformText draws the text inside textInset.
	void drawBack (CDrawContext* context);
	void drawPlatformText (CDrawContext* context, UTF8StringPtr text);

private:
	// kNormalFontSmall unless set.
	SharedPointer<CFontDesc> font;
	CColor fontColor {kWhiteCColor};
	CColor backColor {kBlackCColor};
	CColor frameColor {kBlackCColor};
	CHoriTxtAlign horiAlign {kCenterText};
	// Bits from Style.
	int32_t style;
	// Used only when style has kRoundRectStyle; otherwise the corners are square.
	CCoord roundRectRadius {6.};
	// A width of 0 or less draws no frame.
	CCoord frameWidth {1.};
	// The text is inset on each side: x 4 narrows the text area by 8 in all.
	CPoint textInset {0., 0.};
};

} // namespace VSTGUI
