// The controller of a UI description's views: asked for custom views, control listeners and
// sub-controllers while a template is built, and shown every view built in its scope.
#pragma once

#include "../lib/icontrollistener.h"
#include "../lib/vstguibase.h"
#include "../lib/vstguifwd.h"

namespace VSTGUI {

class IController : public IControlListener
{
public:
	virtual int32_t getTagForName (UTF8StringPtr /*name*/, int32_t registeredTag) const
	{
		return registeredTag;
	}
	/** The listener of the controls built in this controller's scope. */
	virtual IControlListener* getControlListener (UTF8StringPtr /*controlTagName*/) { return this; }
	/** A view for a description node, or nullptr to let the description build it from "class". */
	virtual CView* createView (const UIAttributes& /*attributes*/,
	                           const IUIDescription* /*description*/)
	{
		return nullptr;
	}
	/** Called for every view built in this scope, after its children; answers the view to use. */
	virtual CView* verifyView (CView* view, const UIAttributes& /*attributes*/,
	                           const IUIDescription* /*description*/)
	{
		return view;
	}
	/** A controller for a node with a "sub-controller" attribute, or nullptr for none; the view
	    built from that node owns it. */
	virtual IController* createSubController (UTF8StringPtr /*name*/,
	                                          const IUIDescription* /*description*/)
	{
		return nullptr;
	}
};

} // namespace VSTGUI
