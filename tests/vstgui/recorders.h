// An edit controller with a VST3EditorDelegate part and sub-controllers that write down every
// call the toolkit makes to them, in order, into one shared log.
#pragma once

#include "vstgui/lib/controls/cbuttons.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/controls/ctextlabel.h"
#include "vstgui/lib/iviewlistener.h"
#include "vstgui/plugin-bindings/vst3editor.h"
#include "vstgui/uidescription/icontroller.h"
#include "vstgui/uidescription/uiattributes.h"

#include "public.sdk/source/vst/vsteditcontroller.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace TestHelpers {

using Log = std::vector<std::string>;

inline std::string labelOf (const VSTGUI::UIAttributes& attributes)
{
	auto label = attributes.getAttributeValue ("uidesc-label");
	return label ? *label : std::string ("?");
}

/** What the log holds after entry, leaving out entry; a single line saying so when it holds no
    entry. */
inline Log logAfter (const Log& log, const std::string& entry)
{
	auto it = std::find (log.begin (), log.end (), entry);
	if (it == log.end ())
		return {"no " + entry};
	return Log (it + 1, log.end ());
}

/** A text button that writes down when the mouse enters and leaves it. */
class LinkButton : public VSTGUI::CTextButton
{
public:
	LinkButton (const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, Log& log,
	            VSTGUI::UTF8StringPtr title)
	: CTextButton (size, listener, -1, title), log (log)
	{
	}
	VSTGUI::CMouseEventResult onMouseEntered (VSTGUI::CPoint&, const VSTGUI::CButtonState&) override
	{
		log.push_back ("link entered");
		return VSTGUI::kMouseEventNotImplemented;
	}
	VSTGUI::CMouseEventResult onMouseExited (VSTGUI::CPoint&, const VSTGUI::CButtonState&) override
	{
		log.push_back ("link exited");
		return VSTGUI::kMouseEventNotImplemented;
	}

private:
	Log& log;
};

/** Records its calls; builds "LinkTextButton" nodes as CTextButtons, as the plug-in's does. */
class RecordingSubController : public VSTGUI::IController, public VSTGUI::ViewListenerAdapter
{
public:
	RecordingSubController (std::string name, Log& log) : name (std::move (name)), log (log) {}
	~RecordingSubController () override { log.push_back (name + " deleted"); }

	void valueChanged (VSTGUI::CControl* control) override
	{
		log.push_back (name + ".valueChanged " + std::to_string (control->getTag ()) + " " +
		               std::to_string (static_cast<int> (control->getValue ())));
	}
	void controlBeginEdit (VSTGUI::CControl* control) override
	{
		log.push_back (name + ".controlBeginEdit " + std::to_string (control->getTag ()));
	}
	void controlEndEdit (VSTGUI::CControl* control) override
	{
		log.push_back (name + ".controlEndEdit " + std::to_string (control->getTag ()));
		// It may delete this sub-controller (a host that closes the editor from a click): it runs
		// from a copy, and nothing of this object is touched after it.
		if (auto hook = afterEndEdit)
			hook ();
	}
	VSTGUI::CView* createView (const VSTGUI::UIAttributes& attributes,
	                           const VSTGUI::IUIDescription*) override
	{
		log.push_back (name + ".createView " + labelOf (attributes));
		auto className = attributes.getAttributeValue ("class");
		if (!className || *className != "LinkTextButton")
			return nullptr;
		VSTGUI::CPoint origin, size;
		attributes.getPointAttribute ("origin", origin);
		attributes.getPointAttribute ("size", size);
		auto title = attributes.getAttributeValue ("title");
		return new LinkButton (VSTGUI::CRect (origin, size), this, log, title ? title->c_str () : nullptr);
	}
	VSTGUI::CView* verifyView (VSTGUI::CView* view, const VSTGUI::UIAttributes& attributes,
	                           const VSTGUI::IUIDescription*) override
	{
		log.push_back (name + ".verifyView " + labelOf (attributes));
		views.push_back (view);
		return dropOwnView && labelOf (attributes) == dropOwnView ? nullptr : view;
	}
	VSTGUI::IController* createSubController (VSTGUI::UTF8StringPtr subName,
	                                          const VSTGUI::IUIDescription*) override
	{
		log.push_back (name + ".createSubController " + subName);
		return nullptr;
	}

	/** The first view of type V that this sub-controller verified, or null. */
	template <typename V>
	V* firstView () const
	{
		for (auto view : views)
			if (auto v = dynamic_cast<V*> (view))
				return v;
		return nullptr;
	}

	/** The first option menu, given three key entries as the plug-in's controller adds them. */
	VSTGUI::COptionMenu* keyMenu () const
	{
		auto menu = firstView<VSTGUI::COptionMenu> ();
		if (menu)
			for (auto key : {"C", "C#", "D"})
				menu->addEntry (key, -1, VSTGUI::CMenuItem::kNoFlags);
		return menu;
	}

	std::string name;
	Log& log;
	std::vector<VSTGUI::CView*> views;
	const char* dropOwnView {nullptr};
	/** Runs at the end of every controlEndEdit. */
	std::function<void ()> afterEndEdit;
};

/** Writes "<name> deleted" when the view it listens to is deleted. */
class DeletionRecorder : public VSTGUI::ViewListenerAdapter
{
public:
	DeletionRecorder (std::string name, Log& log) : name (std::move (name)), log (log) {}
	void viewWillDelete (VSTGUI::CView*) override { log.push_back (name + " deleted"); }

private:
	std::string name;
	Log& log;
};

class RecordingController : public Steinberg::Vst::EditController, public VSTGUI::VST3EditorDelegate
{
public:
	explicit RecordingController (Log& log) : log (log) {}

	VSTGUI::CView* createCustomView (VSTGUI::UTF8StringPtr name, const VSTGUI::UIAttributes& attributes,
	                                 const VSTGUI::IUIDescription*, VSTGUI::VST3Editor*) override
	{
		log.push_back (std::string ("delegate.createCustomView ") + name);
		VSTGUI::CPoint origin, size;
		attributes.getPointAttribute ("origin", origin);
		attributes.getPointAttribute ("size", size);
		return new VSTGUI::CTextLabel (VSTGUI::CRect (origin, size), "custom");
	}
	VSTGUI::CView* verifyView (VSTGUI::CView* view, const VSTGUI::UIAttributes& attributes,
	                           const VSTGUI::IUIDescription*, VSTGUI::VST3Editor*) override
	{
		log.push_back ("delegate.verifyView " + labelOf (attributes));
		return view;
	}
	VSTGUI::IController* createSubController (VSTGUI::UTF8StringPtr name, const VSTGUI::IUIDescription*,
	                                          VSTGUI::VST3Editor*) override
	{
		log.push_back (std::string ("delegate.createSubController ") + name);
		auto sub = new RecordingSubController (name, log);
		subControllers.push_back (sub);
		return sub;
	}
	void editorAttached (Steinberg::Vst::EditorView*) override { log.push_back ("editorAttached"); }
	void editorRemoved (Steinberg::Vst::EditorView*) override { log.push_back ("editorRemoved"); }
	void editorDestroyed (Steinberg::Vst::EditorView*) override { log.push_back ("editorDestroyed"); }

	Log& log;
	std::vector<RecordingSubController*> subControllers;
};

} // namespace TestHelpers
