// Told by a control when the user edits it: controlBeginEdit, valueChanged (any number of
// times), controlEndEdit.
#pragma once

#include "cbuttonstate.h"
#include "vstguifwd.h"

namespace VSTGUI {

class IControlListener
{
public:
	virtual ~IControlListener () noexcept = default;
	virtual void valueChanged (CControl* control) = 0;
	virtual int32_t controlModifierClicked (CControl* /*control*/, CButtonState /*button*/)
	{
		return 0;
	}
	virtual void controlBeginEdit (CControl* /*control*/) {}
	virtual void controlEndEdit (CControl* /*control*/) {}
	virtual void controlTagWillChange (CControl* /*control*/) {}
	virtual void controlTagDidChange (CControl* /*control*/) {}
};

} // namespace VSTGUI
