// A view with a value in a range, a tag and a listener. A user's edit is reported to the
// listener as controlBeginEdit, valueChanged and controlEndEdit.
#pragma once

#include "../cview.h"
#include "../icontrollistener.h"

namespace VSTGUI {

class CControl : public CView
{
public:
	CControl (const CRect& size, IControlListener* listener = nullptr, int32_t tag = 0,
	          CBitmap* background = nullptr);

	/** Sets the value, kept within the range; marks the control dirty when it changes. */
	virtual void setValue (float val);
	virtual float getValue () const { return value; }
	virtual void setValueNormalized (float val);
	virtual float getValueNormalized () const;
	virtual void setMin (float val) { vmin = val; }
	virtual float getMin () const { return vmin; }
	virtual void setMax (float val) { vmax = val; }
	virtual float getMax () const { return vmax; }
	float getRange () const { return vmax - vmin; }
	virtual void setDefaultValue (float val) { defaultValue = val; }
	virtual float getDefaultValue () const { return defaultValue; }

	virtual void setTag (int32_t val);
	virtual int32_t getTag () const { return tag; }
	virtual void setListener (IControlListener* l) { listener = l; }
	IControlListener* getListener () const { return listener; }

	/** Tell the listener; edits nest, only the outermost begin and end are reported. */
	virtual void beginEdit ();
	virtual void endEdit ();
	bool isEditing () const { return editing > 0; }
	/** Tells the listener the value changed. */
	virtual void valueChanged ();

protected:
	float value {0.f};
	float vmin {0.f};
	float vmax {1.f};
	float defaultValue {0.5f};

private:
	IControlListener* listener;
	int32_t tag;
	int32_t editing {0};
};

} // namespace VSTGUI
