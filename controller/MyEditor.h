// The editor: laid out by "editor.uidesc", and the place where the module's UI-thread queue is
// drained, on every tick of its 10 ms timer while it is attached. UI thread only.
#pragma once

#include "vstgui/plugin-bindings/vst3editor.h"

namespace Steinberg {
namespace Vst {

class MyEditor : public VSTGUI::VST3Editor
{
public:
	MyEditor (EditController* controller, VSTGUI::UTF8StringPtr templateName, VSTGUI::UTF8StringPtr xmlFile);

	VSTGUI::CMessageResult notify (VSTGUI::CBaseObject* sender, VSTGUI::IdStringPtr message) override;

	uint32 PLUGIN_API addRef () override { return FObject::addRef (); }
	uint32 PLUGIN_API release () override { return FObject::release (); }
};

} // namespace Vst
} // namespace Steinberg
