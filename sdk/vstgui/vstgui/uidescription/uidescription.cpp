/*
 * Parses a UI description into a tree of Node values (element name, attributes, owned children)
 * whose root must be "vstgui-ui-description", then answers resource lookups and builds views from
 * its "template" children. parse or parseText has to run first; each parse drops the old tree and
 * empties the bitmap, font and gradient caches. Bitmaps, fonts and gradients are made on the first
 * request for a name and cached under it, failures included; colours and tags are looked up anew
 * on each call. View building walks a template node recursively, with currentController as the
 * shared state that createView and sub-controllers swap and then restore.
 */
#include "uidescription.h"

#include "../lib/cbitmap.h"
#include "../lib/cfont.h"
#include "../lib/cgradient.h"
#include "../lib/controls/ccontrol.h"
#include "../lib/cview.h"
#include "../lib/cviewcontainer.h"
#include "../lib/platform/resources.h"
#include "icontroller.h"
#include "uiviewfactory.h"

#include "xml/xmlreader.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace VSTGUI {

const IdStringPtr IUIDescription::kCustomViewName = "custom-view-name";

// One element of the parsed XML; attributes is set for every node TreeBuilder makes, so attr can
// dereference it.
struct UIDescription::Node
{
	std::string name;
	SharedPointer<UIAttributes> attributes;
	std::vector<std::unique_ptr<Node>> children;

	const std::string* attr (const char* key) const { return attributes->getAttributeValue (key); }
};

namespace {

const char* const kRootElement = "vstgui-ui-description";

/** Builds the tree of nodes, the root first. */
class TreeBuilder : public Xml::IContentHandler
{
public:
	// The stack holds the open elements, innermost last; a new node is attached to the one on top,
	// or becomes the root when none is open.
	bool startElement (const std::string& name, const Xml::Attributes& attributes) override
	{
		if (stack.empty () && root)
			return false; // a second root element
		auto node = std::make_unique<UIDescription::Node> ();
		node->name = name;
		UIAttributes::Map values;
		for (const auto& attribute : attributes)
			values.emplace (attribute.first, attribute.second);
		node->attributes = owned (new UIAttributes (std::move (values)));
		// The raw pointer stays valid after the move, because moving the unique_ptr into a
		// children vector does not move the Node it owns.
		auto raw = node.get ();
		if (stack.empty ())
			root = std::move (node);
		else
			stack.back ()->children.push_back (std::move (node));
		stack.push_back (raw);
		return true;
	}

	bool endElement () override
	{
		// An end tag with nothing open makes the parse fail.
		if (stack.empty ())
			return false;
		stack.pop_back ();
		return true;
	}

	std::unique_ptr<UIDescription::Node> root;

private:
	std::vector<UIDescription::Node*> stack;
};

struct PredefinedColor
{
	const char* name;
	CColor color;
};
// Checked before the description's own colours, so a colour of the same name in "colors" is never
// reached.
const PredefinedColor predefinedColors[] = {
    {"~ BlackCColor", kBlackCColor},   {"~ WhiteCColor", kWhiteCColor},
    {"~ GreyCColor", kGreyCColor},     {"~ RedCColor", kRedCColor},
    {"~ GreenCColor", kGreenCColor},   {"~ BlueCColor", kBlueCColor},
    {"~ YellowCColor", kYellowCColor}, {"~ CyanCColor", kCyanCColor},
    {"~ MagentaCColor", kMagentaCColor}, {"~ TransparentCColor", kTransparentCColor},
    {"~ LtGreyCColor", CColor (184, 184, 184, 255)}};

struct PredefinedFont
{
	const char* name;
	CFontRef font;
};
// Linear search by exact name; nullptr lets getFont go on to the description's fonts.
const PredefinedFont* findPredefinedFont (const std::string& name)
{
	static const PredefinedFont fonts[] = {
	    {"~ SystemFont", kSystemFont},           {"~ NormalFontVeryBig", kNormalFontVeryBig},
	    {"~ NormalFontBig", kNormalFontBig},     {"~ NormalFont", kNormalFont},
	    {"~ NormalFontSmall", kNormalFontSmall}, {"~ NormalFontSmaller", kNormalFontSmaller},
	    {"~ NormalFontVerySmall", kNormalFontVerySmall}, {"~ SymbolFont", kSymbolFont}};
	for (const auto& f : fonts)
	{
		if (name == f.name)
			return &f;
	}
	return nullptr;
}

} // namespace

UIDescription::UIDescription (const CResourceDescription& xmlFile) : xmlFile (xmlFile) {}

UIDescription::~UIDescription () noexcept = default;

bool UIDescription::parse ()
{
	// Paths are UTF-8; on Windows a narrow path would be read in the ANSI code page.
	std::ifstream in (std::filesystem::u8path (resolveResourcePath (xmlFile.getName ())), std::ios::binary);
	if (!in)
		return false;
	std::string text ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char> ());
	// bad reports a read error; the end of file sets only eof and fail, which are expected after
	// reading everything.
	if (in.bad ())
		return false;
	return parseText (text);
}

bool UIDescription::parseText (const std::string& xml)
{
	// Cleared before parsing, so a failed parse leaves an empty description rather than the
	// previous one.
	root.reset ();
	bitmaps.clear ();
	fonts.clear ();
	gradients.clear ();
	TreeBuilder builder;
	if (!Xml::parse (xml, builder) || !builder.root || builder.root->name != kRootElement)
		return false;
	root = std::move (builder.root);
	return true;
}

const UIDescription::Node* UIDescription::findSection (const char* section) const
{
	if (!root)
		return nullptr;
	for (const auto& child : root->children)
	{
		if (child->name == section)
			return child.get ();
	}
	return nullptr;
}

// With section null the search covers only the root's direct children (how templates are found);
// otherwise it covers every section of that name in document order, and the first element with a
// matching "name" wins.
const UIDescription::Node* UIDescription::findNamed (const char* section, const char* element,
                                                     UTF8StringPtr name) const
{
	if (!name || !root)
		return nullptr;
	if (!section)
	{
		for (const auto& child : root->children)
		{
			auto n = child->attr ("name");
			if (child->name == element && n && *n == name)
				return child.get ();
		}
		return nullptr;
	}
	// A description may hold several sections of one kind.
	for (const auto& s : root->children)
	{
		if (s->name != section)
			continue;
		for (const auto& child : s->children)
		{
			auto n = child->attr ("name");
			if (child->name == element && n && *n == name)
				return child.get ();
		}
	}
	return nullptr;
}

CBitmap* UIDescription::getBitmap (UTF8StringPtr name) const
{
	if (!name)
		return nullptr;
	// A cached null means an earlier lookup failed; it is returned without searching again until
	// the next parse.
	auto cached = bitmaps.find (name);
	if (cached != bitmaps.end ())
		return cached->second;
	SharedPointer<CBitmap> bitmap;
	if (auto node = findNamed ("bitmaps", "bitmap", name))
	{
		if (auto path = node->attr ("path"))
		{
			bitmap = owned (new CBitmap (CResourceDescription (*path)));
			// A bitmap whose file did not load is dropped, so callers get nullptr instead of an
			// empty bitmap.
			if (!bitmap->isLoaded ())
				bitmap = nullptr;
		}
	}
	bitmaps[name] = bitmap;
	return bitmap;
}

CFontDesc* UIDescription::getFont (UTF8StringPtr name) const
{
	if (!name)
		return nullptr;
	// Predefined names come first, before both the cache and the "fonts" section.
	if (auto predefined = findPredefinedFont (name))
		return predefined->font;
	auto cached = fonts.find (name);
	if (cached != fonts.end ())
		return cached->second;
	SharedPointer<CFontDesc> font;
	if (auto node = findNamed ("fonts", "font", name))
	{
		auto family = node->attr ("font-name");
		// Defaults when the node lacks them: size 12, no style bits and, further down, family
		// "Sans".
		double size = 12.;
		node->attributes->getDoubleAttribute ("size", size);
		int32_t style = 0;
		bool flag = false;
		// Each style bit is set only when the attribute reads as "true"; absent or unreadable
		// values leave it clear.
		if (node->attributes->getBooleanAttribute ("bold", flag) && flag)
			style |= kBoldFace;
		flag = false;
		if (node->attributes->getBooleanAttribute ("italic", flag) && flag)
			style |= kItalicFace;
		flag = false;
		if (node->attributes->getBooleanAttribute ("underline", flag) && flag)
			style |= kUnderlineFace;
		flag = false;
		if (node->attributes->getBooleanAttribute ("strike-through", flag) && flag)
			style |= kStrikethroughFace;
		font = owned (new CFontDesc (family ? family->c_str () : "Sans", size, style));
	}
	fonts[name] = font;
	return font;
}

bool UIDescription::getColor (UTF8StringPtr name, CColor& color) const
{
	if (!name)
		return false;
	for (const auto& c : predefinedColors)
	{
		if (std::strcmp (c.name, name) == 0)
		{
			color = c.color;
			return true;
		}
	}
	if (auto node = findNamed ("colors", "color", name))
	{
		if (auto rgba = node->attr ("rgba"))
			return color.fromString (*rgba);
		return false;
	}
	// A name found neither among the predefined colours nor in "colors" is read as a colour string
	// itself; a named colour without "rgba" fails instead.
	return color.fromString (name);
}

CGradient* UIDescription::getGradient (UTF8StringPtr name) const
{
	if (!name)
		return nullptr;
	auto cached = gradients.find (name);
	if (cached != gradients.end ())
		return cached->second;
	SharedPointer<CGradient> gradient;
	if (auto node = findNamed ("gradients", "gradient", name))
	{
		CGradient::ColorStopMap stops;
		// A child counts as a stop only when it is a "color-stop" with a readable "start" number
		// and an "rgba" that getColor resolves; the rest are skipped, and with no stop left the
		// null result is cached.
		for (const auto& stop : node->children)
		{
			double start = 0.;
			CColor c;
			auto rgba = stop->attr ("rgba");
			if (stop->name != "color-stop" || !rgba || !stop->attributes->getDoubleAttribute ("start", start) ||
			    !getColor (rgba->c_str (), c))
				continue;
			stops.emplace (start, c);
		}
		if (!stops.empty ())
			gradient = owned (CGradient::create (stops));
	}
	gradients[name] = gradient;
	return gradient;
}

int32_t UIDescription::getTagForName (UTF8StringPtr name) const
{
	// -1 means no tag; the controller, when there is one, gets the description's answer and may
	// replace it.
	int32_t tag = -1;
	if (auto node = findNamed ("control-tags", "control-tag", name))
	{
		int32_t value = 0;
		if (node->attributes->getIntegerAttribute ("tag", value))
			tag = value;
	}
	if (currentController)
		tag = currentController->getTagForName (name, tag);
	return tag;
}

IControlListener* UIDescription::getControlListener (UTF8StringPtr name) const
{
	return currentController ? currentController->getControlListener (name) : nullptr;
}

const UIAttributes* UIDescription::getViewAttributes (UTF8StringPtr name) const
{
	auto node = findNamed (nullptr, "template", name);
	return node ? node->attributes.get () : nullptr;
}

std::vector<std::string> UIDescription::getTemplateNames () const
{
	std::vector<std::string> names;
	if (root)
	{
		for (const auto& child : root->children)
		{
			auto n = child->attr ("name");
			if (child->name == "template" && n)
				names.push_back (*n);
		}
	}
	return names;
}

CView* UIDescription::createView (UTF8StringPtr name, IController* controller) const
{
	auto node = findNamed (nullptr, "template", name);
	if (!node)
		return nullptr;
	// The previous controller is restored so that a createView call made while another template is
	// being built leaves the outer build's controller in scope.
	IController* previous = currentController;
	currentController = controller;
	CView* view = createViewFromNode (*node);
	currentController = previous;
	return view;
}

CView* UIDescription::createViewFromNode (const Node& node) const
{
	const UIAttributes& attributes = *node.attributes;

	// A node that names a sub-controller is built, children and all, with the new controller in
	// scope; the view keeps it.
	IController* subController = nullptr;
	IController* previous = currentController;
	// A sub-controller exists only when the controller in scope creates one; otherwise the node is
	// built with the current controller as if the attribute were absent.
	if (auto subName = node.attr ("sub-controller"))
	{
		if (currentController)
			subController = currentController->createSubController (subName->c_str (), this);
		if (subController)
			currentController = subController;
	}

	// The controller gets the first chance to build the view; the factory is asked only when it
	// returns nullptr.
	CView* view = currentController ? currentController->createView (attributes, this) : nullptr;
	if (!view)
	{
		view = UIViewFactory::createView (attributes, this);
		if (!view)
		{
			// A class this toolkit does not have: an empty, transparent container keeps the place.
			auto placeholder = new CViewContainer (CRect ());
			placeholder->setTransparency (true);
			UIViewFactory::applyAttributeValues (placeholder, attributes, this);
			view = placeholder;
		}
	}
	// A listener is set only if none was set during creation; a node without "control-tag" asks
	// for the listener of a null name.
	if (auto control = dynamic_cast<CControl*> (view))
	{
		if (!control->getListener ())
		{
			auto tagName = node.attr ("control-tag");
			control->setListener (getControlListener (tagName ? tagName->c_str () : nullptr));
		}
	}

	// Only "view" children are built; a child that the container refuses loses its one reference
	// here.
	if (auto container = view->asViewContainer ())
	{
		for (const auto& child : node.children)
		{
			if (child->name != "view")
				continue;
			if (CView* childView = createViewFromNode (*child))
			{
				if (!container->addView (childView))
					childView->forget ();
			}
		}
	}

	if (currentController)
	{
		// verifyView may replace the view; when it returns nullptr the built view is released and
		// nullptr is returned.
		CView* verified = currentController->verifyView (view, attributes, this);
		if (verified != view && !verified)
			view->forget ();
		view = verified;
	}

	// The view takes ownership of the sub-controller; with no view left it is released as a
	// reference when it is one, and deleted otherwise.
	if (subController)
	{
		currentController = previous;
		if (view)
			view->setOwnedController (subController);
		else if (auto ref = dynamic_cast<IReference*> (subController))
			ref->forget ();
		else
			delete subController;
	}
	return view;
}

} // namespace VSTGUI
