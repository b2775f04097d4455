// An editor laid out by a UI description: it reads the description when constructed, builds the
// named template when the host attaches it, and asks the edit controller's VST3EditorDelegate
// part for custom views, sub-controllers and view verification. The controller hears
// editorAttached after the views are built, editorRemoved after they are gone, and
// editorDestroyed when the editor is destroyed. UI thread only.
#pragma once

#include "public.sdk/source/vst/vstguieditor.h"
#include "vstgui/uidescription/icontroller.h"
#include "vstgui/uidescription/uidescription.h"

#include <string>

namespace VSTGUI {

class VST3Editor;

class VST3EditorDelegate
{
public:
	virtual ~VST3EditorDelegate () noexcept = default;

	/** A view for a node with a "custom-view-name" attribute (outside every sub-controller). */
	virtual CView* createCustomView (UTF8StringPtr /*name*/, const UIAttributes& /*attributes*/,
	                                 const IUIDescription* /*description*/, VST3Editor* /*editor*/)
	{
		return nullptr;
	}
	/** Called for every view built outside every sub-controller, after its children. */
	virtual CView* verifyView (CView* view, const UIAttributes& /*attributes*/,
	                           const IUIDescription* /*description*/, VST3Editor* /*editor*/)
	{
		return view;
	}
	/** A controller for a node with a "sub-controller" attribute outside every sub-controller. */
	virtual IController* createSubController (UTF8StringPtr /*name*/,
	                                          const IUIDescription* /*description*/,
	                                          VST3Editor* /*editor*/)
	{
		return nullptr;
	}
	virtual void didOpen (VST3Editor* /*editor*/) {}
	virtual void willClose (VST3Editor* /*editor*/) {}
};

class VST3Editor : public Steinberg::Vst::VSTGUIEditor, public IController
{
public:
	/** Reads xmlFile from the resource folder at once; sets the idle rate to 300 ms. */
	VST3Editor (Steinberg::Vst::EditController* controller, UTF8StringPtr templateName,
	            UTF8StringPtr xmlFile);
	~VST3Editor () noexcept override;

	/** The parsed description, or nullptr when it could not be read or parsed. */
	UIDescription* getUIDescription () const { return description; }
	const std::string& getTemplateName () const { return templateName; }
	VST3EditorDelegate* getDelegate () const { return delegate; }

	// VSTGUIEditor
	bool PLUGIN_API open (void* parent, const PlatformType& platformType) override;
	void PLUGIN_API close () override;

	// IController: the controller of every view outside a sub-controller's scope.
	void valueChanged (CControl* control) override;
	CView* createView (const UIAttributes& attributes, const IUIDescription* description) override;
	CView* verifyView (CView* view, const UIAttributes& attributes,
	                   const IUIDescription* description) override;
	IController* createSubController (UTF8StringPtr name, const IUIDescription* description) override;

private:
	SharedPointer<UIDescription> description;
	VST3EditorDelegate* delegate {nullptr};
	std::string templateName;
};

} // namespace VSTGUI
