// A UI description in VSTGUI's XML format ("editor.uidesc"): bitmaps, fonts, colours,
// gradients, control tags and templates of nested views. Read from the resource folder with the
// platform's XML parser (xml/xmlreader.h); builds a template's views, asking the controller in
// scope at each node.
#pragma once

#include "../lib/cresourcedescription.h"
#include "../lib/vstguibase.h"
#include "iuidescription.h"
#include "uiattributes.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VSTGUI {

class UIDescription : public NonAtomicReferenceCounted, public IUIDescription
{
public:
	/** A description read from xmlFile in the resource folder (or an absolute path). */
	explicit UIDescription (const CResourceDescription& xmlFile);
	~UIDescription () noexcept override;

	/** Reads and parses the file. False when it cannot be read, is not well-formed XML or its root
	    element is not "vstgui-ui-description"; the description is then empty. */
	bool parse ();
	/** Parses text in memory by the same rules. */
	bool parseText (const std::string& xml);

	/** Builds the template name with controller in scope; nullptr for an unknown template. The
	    caller holds the one reference of the view. */
	CView* createView (UTF8StringPtr name, IController* controller) const;
	/** The attributes of the template name, or nullptr. */
	const UIAttributes* getViewAttributes (UTF8StringPtr name) const;
	std::vector<std::string> getTemplateNames () const;

	/** The controller asked while views are built. */
	void setController (IController* controller) const { currentController = controller; }

	// IUIDescription
	CBitmap* getBitmap (UTF8StringPtr name) const override;
	CFontDesc* getFont (UTF8StringPtr name) const override;
	bool getColor (UTF8StringPtr name, CColor& color) const override;
	CGradient* getGradient (UTF8StringPtr name) const override;
	int32_t getTagForName (UTF8StringPtr name) const override;
	IControlListener* getControlListener (UTF8StringPtr name) const override;
	IController* getController () const override { return currentController; }

	struct Node;

private:
	const Node* findSection (const char* section) const;
	const Node* findNamed (const char* section, const char* element, UTF8StringPtr name) const;
	CView* createViewFromNode (const Node& node) const;

	CResourceDescription xmlFile;
	std::unique_ptr<Node> root;
	mutable IController* currentController {nullptr};
	mutable std::map<std::string, SharedPointer<CBitmap>> bitmaps;
	mutable std::map<std::string, SharedPointer<CFontDesc>> fonts;
	mutable std::map<std::string, SharedPointer<CGradient>> gradients;
};

} // namespace VSTGUI
