// What a frame knows of the editor that owns it.
#pragma once

#include "vstguifwd.h"

#include <cstdint>

namespace VSTGUI {

class VSTGUIEditorInterface
{
public:
	virtual void doIdleStuff () {}
	virtual int32_t getKnobMode () const { return -1; }
	virtual bool beginEdit (int32_t /*index*/) { return false; }
	virtual bool endEdit (int32_t /*index*/) { return false; }
	virtual CFrame* getFrame () const { return frame; }

protected:
	VSTGUIEditorInterface () = default;
	virtual ~VSTGUIEditorInterface () noexcept = default;

	CFrame* frame {nullptr};
};

} // namespace VSTGUI
