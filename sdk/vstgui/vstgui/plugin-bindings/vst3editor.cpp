/*
 * Implements the description-driven editor. The constructor parses the description and takes the
 * template's "size" for the host's early size query. open builds the template into a new CFrame
 * inside the host window, and close detaches it. The IController overrides forward custom views,
 * verification and sub-controllers to the delegate, which is found by casting the edit controller.
 * Without a delegate, createView and createSubController give nullptr and verifyView keeps the
 * view.
 */
#include "vst3editor.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/cview.h"

namespace VSTGUI {

VST3Editor::VST3Editor (Steinberg::Vst::EditController* controller, UTF8StringPtr templateName,
                        UTF8StringPtr xmlFile)
: VSTGUIEditor (controller), templateName (templateName ? templateName : "")
{
	// This is nullptr when the controller does not implement VST3EditorDelegate, and every
	// delegate call below checks for that.
	delegate = dynamic_cast<VST3EditorDelegate*> (controller);
	// owned takes over the creation reference, and the assignment below adds another. If parsing
	// fails, desc's release deletes it and description stays null, so open returns false.
	auto desc = owned (new UIDescription (CResourceDescription (xmlFile)));
	if (desc->parse ())
	{
		description = desc;
		// The host may ask the size before attaching: the template's.
		if (auto attributes = description->getViewAttributes (this->templateName.c_str ()))
		{
			CPoint size;
			// For example, "400, 300" gives ViewRect (0, 0, 400, 300); fractions are truncated. A
			// missing or malformed size leaves rect unchanged.
			if (attributes->getPointAttribute ("size", size))
				rect = Steinberg::ViewRect (0, 0, static_cast<Steinberg::int32> (size.x),
				                            static_cast<Steinberg::int32> (size.y));
		}
	}
	setIdleRate (300);
}

VST3Editor::~VST3Editor () noexcept
{
	// A host that releases the editor without removing it first.
	closeFrame ();
}

bool PLUGIN_API VST3Editor::open (void* parent, const PlatformType& platformType)
{
	if (!description)
		return false;
	CView* view = description->createView (templateName.c_str (), this);
	if (!view)
		return false;
	// The template fills the frame, whatever origin the description gives it.
	CRect r = view->getViewSize ();
	// For example, a view at (10, 20, 410, 320) becomes (0, 0, 400, 300), so the frame below has
	// exactly the view's size.
	view->setViewSize (r.moveTo (0, 0), false);
	frame = new CFrame (CRect (0, 0, view->getWidth (), view->getHeight ()), this);
	frame->setTransparency (true);
	frame->addView (view);
	if (!frame->open (parent, platformType, getPlatformConfig ()))
	{
		// Closing releases the frame with its views. frame is cleared so that close and the
		// destructor do not close it a second time.
		frame->close ();
		frame = nullptr;
		return false;
	}
	if (delegate)
		delegate->didOpen (this);
	return true;
}

void PLUGIN_API VST3Editor::close ()
{
	if (!frame)
		return;
	if (delegate)
		delegate->willClose (this);
	// frame is cleared before f->close, so anything reached during closing sees the editor as
	// closed, and a nested close returns at once.
	CFrame* f = frame;
	frame = nullptr;
	f->close ();
}

void VST3Editor::valueChanged (CControl*)
{
	// No control is bound to a parameter here: the controls report to their sub-controllers.
}

CView* VST3Editor::createView (const UIAttributes& attributes, const IUIDescription* desc)
{
	if (!delegate)
		return nullptr;
	// Only nodes carrying the custom-view-name attribute reach the delegate; all other nodes are
	// built from their class.
	if (auto name = attributes.getAttributeValue (IUIDescription::kCustomViewName))
		return delegate->createCustomView (name->c_str (), attributes, desc, this);
	return nullptr;
}

CView* VST3Editor::verifyView (CView* view, const UIAttributes& attributes, const IUIDescription* desc)
{
	return delegate ? delegate->verifyView (view, attributes, desc, this) : view;
}

IController* VST3Editor::createSubController (UTF8StringPtr name, const IUIDescription* desc)
{
	return delegate ? delegate->createSubController (name, desc, this) : nullptr;
}

} // namespace VSTGUI
