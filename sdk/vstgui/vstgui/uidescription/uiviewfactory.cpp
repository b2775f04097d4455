/*
 * Creates the toolkit's views from a node's "class" attribute and writes the node's attributes
 * into them, resolving names of colours, fonts, gradients, bitmaps and tags through the
 * IUIDescription passed in. applyAttributeValues goes from the most general class to the most
 * specific: CView, then container, then control and the control kinds that the dynamic casts find.
 * Each setter runs only when its attribute is present and readable, so an absent attribute keeps
 * the value the view already had. createView makes only the classes it names and returns nullptr
 * for any other.
 */
#include "uiviewfactory.h"

#include "../lib/cbitmap.h"
#include "../lib/controls/cautoanimation.h"
#include "../lib/controls/cbuttons.h"
#include "../lib/controls/coptionmenu.h"
#include "../lib/controls/ctextlabel.h"
#include "../lib/cviewcontainer.h"
#include "iuidescription.h"
#include "uiattributes.h"

#include <cstdlib>
#include <string>

namespace VSTGUI {
namespace UIViewFactory {

namespace {

// False when the attribute is absent or the description cannot resolve it to a colour.
bool readColor (const UIAttributes& a, const char* name, const IUIDescription* d, CColor& c)
{
	auto v = a.getAttributeValue (name);
	return v && d->getColor (v->c_str (), c);
}

CFontRef readFont (const UIAttributes& a, const char* name, const IUIDescription* d)
{
	auto v = a.getAttributeValue (name);
	return v ? d->getFont (v->c_str ()) : nullptr;
}

CGradient* readGradient (const UIAttributes& a, const char* name, const IUIDescription* d)
{
	auto v = a.getAttributeValue (name);
	return v ? d->getGradient (v->c_str ()) : nullptr;
}

CBitmap* readBitmap (const UIAttributes& a, const char* name, const IUIDescription* d)
{
	auto v = a.getAttributeValue (name);
	return v ? d->getBitmap (v->c_str ()) : nullptr;
}

bool readAlignment (const UIAttributes& a, CHoriTxtAlign& align)
{
	auto v = a.getAttributeValue ("text-alignment");
	if (!v)
		return false;
	// Any value other than "left" or "right", unknown text included, gives centred text; the
	// result is true whenever the attribute exists.
	align = *v == "left" ? kLeftText : *v == "right" ? kRightText : kCenterText;
	return true;
}

void applyView (CView* view, const UIAttributes& a, const IUIDescription* d)
{
	// Origin and size start from the view's current frame, so a node may give just one of them;
	// origin "10, 20" with size "100, 30" makes left 10, top 20, width 100, height 30.
	CPoint origin (view->getViewSize ().left, view->getViewSize ().top);
	CPoint size (view->getWidth (), view->getHeight ());
	a.getPointAttribute ("origin", origin);
	a.getPointAttribute ("size", size);
	view->setViewSize (CRect (origin, size), false);
	bool flag = false;
	if (a.getBooleanAttribute ("transparent", flag))
		view->setTransparency (flag);
	if (a.getBooleanAttribute ("mouse-enabled", flag))
		view->setMouseEnabled (flag);
	if (a.getBooleanAttribute ("wants-focus", flag))
		view->setWantsFocus (flag);
	double opacity = 1.;
	// Opacity is passed on as given, without clamping.
	if (a.getDoubleAttribute ("opacity", opacity))
		view->setAlphaValue (static_cast<float> (opacity));
	if (auto bitmap = readBitmap (a, "bitmap", d))
		view->setBackground (bitmap);
}

void applyContainer (CViewContainer* container, const UIAttributes& a, const IUIDescription* d)
{
	CColor c;
	if (readColor (a, "background-color", d, c))
		container->setBackgroundColor (c);
}

void applyControl (CControl* control, const UIAttributes& a, const IUIDescription* d)
{
	// An empty "control-tag" leaves the tag alone.
	if (auto tagName = a.getAttributeValue ("control-tag"))
	{
		if (!tagName->empty ())
		{
			int32_t tag = d->getTagForName (tagName->c_str ());
			// -1 is the description's answer for an unknown name; the text is then taken as a
			// decimal tag, but only if all of it parses, so "42" gives 42 while "42a" and "" leave
			// the tag unchanged.
			if (tag == -1)
			{
				// A number stands for itself.
				char* end = nullptr;
				long number = std::strtol (tagName->c_str (), &end, 10);
				if (end && *end == 0 && end != tagName->c_str ())
					tag = static_cast<int32_t> (number);
			}
			// A name or number that comes out as -1 never reaches setTag.
			if (tag != -1)
				control->setTag (tag);
		}
	}
	double v = 0.;
	// The three values are read independently; v is reused because each setter runs only after a
	// successful read overwrote it.
	if (a.getDoubleAttribute ("min-value", v))
		control->setMin (static_cast<float> (v));
	if (a.getDoubleAttribute ("max-value", v))
		control->setMax (static_cast<float> (v));
	if (a.getDoubleAttribute ("default-value", v))
		control->setDefaultValue (static_cast<float> (v));
}

void applyParamDisplay (CParamDisplay* display, const UIAttributes& a, const IUIDescription* d)
{
	if (auto font = readFont (a, "font", d))
		display->setFont (font);
	CColor c;
	if (readColor (a, "font-color", d, c))
		display->setFontColor (c);
	if (readColor (a, "back-color", d, c))
		display->setBackColor (c);
	if (readColor (a, "frame-color", d, c))
		display->setFrameColor (c);
	CHoriTxtAlign align;
	if (readAlignment (a, align))
		display->setHoriAlign (align);
	// Starts from the display's current style bits: each style attribute that is present sets or
	// clears its own bit, e.g. "style-no-frame" "false" clears kNoFrame, and absent ones leave
	// their bits as they were.
	int32_t style = display->getStyle ();
	const std::pair<const char*, int32_t> styles[] = {{"style-no-frame", CParamDisplay::kNoFrame},
	                                                  {"style-no-text", CParamDisplay::kNoTextStyle},
	                                                  {"style-no-draw", CParamDisplay::kNoDrawStyle},
	                                                  {"style-round-rect", CParamDisplay::kRoundRectStyle}};
	for (const auto& s : styles)
	{
		bool flag = false;
		if (a.getBooleanAttribute (s.first, flag))
			style = flag ? (style | s.second) : (style & ~s.second);
	}
	display->setStyle (style);
	double v = 0.;
	if (a.getDoubleAttribute ("round-rect-radius", v))
		display->setRoundRectRadius (v);
	if (a.getDoubleAttribute ("frame-width", v))
		display->setFrameWidth (v);
	CPoint inset;
	if (a.getPointAttribute ("text-inset", inset))
		display->setTextInset (inset);
}

void applyTextButton (CTextButton* button, const UIAttributes& a, const IUIDescription* d)
{
	if (auto title = a.getAttributeValue ("title"))
		button->setTitle (title->c_str ());
	if (auto font = readFont (a, "font", d))
		button->setFont (font);
	CColor c;
	if (readColor (a, "text-color", d, c))
		button->setTextColor (c);
	if (readColor (a, "text-color-highlighted", d, c))
		button->setTextColorHighlighted (c);
	if (readColor (a, "frame-color", d, c))
		button->setFrameColor (c);
	if (readColor (a, "frame-color-highlighted", d, c))
		button->setFrameColorHighlighted (c);
	if (auto g = readGradient (a, "gradient", d))
		button->setGradient (g);
	if (auto g = readGradient (a, "gradient-highlighted", d))
		button->setGradientHighlighted (g);
	double v = 0.;
	if (a.getDoubleAttribute ("frame-width", v))
		button->setFrameWidth (v);
	if (a.getDoubleAttribute ("round-radius", v))
		button->setRoundRadius (v);
	CHoriTxtAlign align;
	if (readAlignment (a, align))
		button->setTextAlignment (align);
	bool kick = true;
	// "true" selects kick style and "false" on/off style; without the attribute the button keeps
	// its style.
	if (a.getBooleanAttribute ("kick-style", kick))
		button->setStyle (kick ? CTextButton::kKickStyle : CTextButton::kOnOffStyle);
}

} // namespace

void applyAttributeValues (CView* view, const UIAttributes& a, const IUIDescription* d)
{
	if (!view)
		return;
	applyView (view, a, d);
	if (auto container = view->asViewContainer ())
		applyContainer (container, a, d);
	// Views that are not controls get only the CView and container attributes.
	auto control = dynamic_cast<CControl*> (view);
	if (!control)
		return;
	applyControl (control, a, d);
	if (auto label = dynamic_cast<CTextLabel*> (view))
	{
		if (auto title = a.getAttributeValue ("title"))
			label->setText (title->c_str ());
	}
	if (auto display = dynamic_cast<CParamDisplay*> (view))
		applyParamDisplay (display, a, d);
	if (auto button = dynamic_cast<CTextButton*> (view))
		applyTextButton (button, a, d);
	double v = 0.;
	if (auto kick = dynamic_cast<CKickButton*> (view))
	{
		if (a.getDoubleAttribute ("height-of-one-image", v))
			kick->setHeightOfOneImage (v);
	}
	if (auto animation = dynamic_cast<CAutoAnimation*> (view))
	{
		if (a.getDoubleAttribute ("height-of-one-image", v))
			animation->setHeightOfOneImage (v);
		int32_t count = 0;
		// Only positive counts and times are applied; zero or negative values keep the view's own.
		if (a.getIntegerAttribute ("sub-pixmaps", count) && count > 0)
			animation->setNumSubPixmaps (count);
		int32_t ms = 0;
		if (a.getIntegerAttribute ("animation-time", ms) && ms > 0)
			animation->setAnimationTime (static_cast<uint32_t> (ms));
	}
}

CView* createView (const UIAttributes& a, const IUIDescription* d)
{
	auto className = a.getAttributeValue ("class");
	if (!className)
		return nullptr;
	const std::string& c = *className;
	CView* view = nullptr;
	// Controls are created with no listener and tag -1; createViewFromNode and applyControl set
	// both later.
	if (c == "CViewContainer")
		view = new CViewContainer (CRect ());
	else if (c == "CView")
		view = new CView (CRect ());
	else if (c == "CTextLabel")
		view = new CTextLabel (CRect ());
	else if (c == "CTextButton")
		view = new CTextButton (CRect (), nullptr, -1);
	else if (c == "COptionMenu")
		view = new COptionMenu (CRect (), nullptr, -1);
	else if (c == "CKickButton")
		view = new CKickButton (CRect (), nullptr, -1, nullptr);
	else if (c == "CAutoAnimation")
		view = new CAutoAnimation (CRect (), nullptr, -1, nullptr);
	else
		return nullptr;
	applyAttributeValues (view, a, d);
	// Images stacked in one bitmap are as high as the view unless the description says otherwise.
	double v = 0.;
	// Only when the attribute is absent, since applyAttributeValues already set it otherwise: a
	// kick button 30 high then gets 30 per image, using the height that "size" gave it.
	if (!a.getDoubleAttribute ("height-of-one-image", v))
	{
		if (auto kick = dynamic_cast<CKickButton*> (view))
			kick->setHeightOfOneImage (view->getHeight ());
		if (auto animation = dynamic_cast<CAutoAnimation*> (view))
			animation->setHeightOfOneImage (view->getHeight ());
	}
	return view;
}

} // namespace UIViewFactory
} // namespace VSTGUI
