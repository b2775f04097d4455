// A font description: family name, size in pixels and style. Drawn through cairo's font
// selection, which asks fontconfig for the nearest installed face.
#pragma once

#include "vstguibase.h"

namespace VSTGUI {

enum CTxtFace
{
	kNormalFace = 0,
	kBoldFace = 1 << 1,
	kItalicFace = 1 << 2,
	kUnderlineFace = 1 << 3,
	kStrikethroughFace = 1 << 4
};

enum CHoriTxtAlign
{
	kLeftText = 0,
	kCenterText,
	kRightText
};

class CFontDesc : public AtomicReferenceCounted
{
public:
	CFontDesc (UTF8StringPtr name = nullptr, CCoord size = 0, int32_t style = 0)
	: name (name ? name : ""), size (size), style (style)
	{
	}
	const UTF8String& getName () const { return name; }
	CCoord getSize () const { return size; }
	int32_t getStyle () const { return style; }
	void setName (UTF8StringPtr newName) { name = newName; }
	void setSize (CCoord newSize) { size = newSize; }
	void setStyle (int32_t newStyle) { style = newStyle; }

private:
	UTF8String name;
	CCoord size;
	int32_t style;
};

using CFontRef = CFontDesc*;

// The predefined fonts; "~ NormalFont" and friends in a UI description name these.
extern const CFontRef kSystemFont;
extern const CFontRef kNormalFontVeryBig;
extern const CFontRef kNormalFontBig;
extern const CFontRef kNormalFont;
extern const CFontRef kNormalFontSmall;
extern const CFontRef kNormalFontSmaller;
extern const CFontRef kNormalFontVerySmall;
extern const CFontRef kSymbolFont;

} // namespace VSTGUI
