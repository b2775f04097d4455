// The root of a view tree, drawn on a platform window (or in memory). The frame counts as
// attached from its creation, so views added to it are attached at once. It gathers the areas
// that views invalidate and draws them, together with the dirty views, at idle; it routes mouse
// input to the views, tells views the mouse enters and leaves, and hosts the timers of its views.
#pragma once

#include "crenderedimage.h"
#include "cviewcontainer.h"
#include "platform/iplatformframe.h"

#include <memory>
#include <vector>

namespace VSTGUI {

class VSTGUIEditorInterface;

class CFrame : public CViewContainer, public IPlatformFrameCallback
{
public:
	CFrame (const CRect& size, VSTGUIEditorInterface* editor);
	~CFrame () noexcept override;

	/** Opens the platform window (or image) for the frame; the timers that run start firing. */
	bool open (void* systemWindow, PlatformType type = PlatformType::kDefaultNative,
	           IPlatformFrameConfig* config = nullptr);
	/** Removes every view, closes the platform window, stops the timers and gives up the
	    creator's reference. Called from inside the frame's own mouse handling, it leaves the
	    frame to be deleted once that event has been handled. */
	void close ();
	bool isOpen () const { return platformFrame != nullptr; }
	IPlatformFrame* getPlatformFrame () const { return platformFrame.get (); }
	VSTGUIEditorInterface* getEditor () const { return editor; }

	/** Invalidates the dirty views and draws every invalid area. */
	void idle ();
	bool setSize (CCoord width, CCoord height);
	/** Draws the whole tree into a new image of the frame's size. */
	CRenderedImage render ();

	/** A view that takes all mouse input, drawn above the others (pop-up menus); nullptr ends it.
	    The frame holds a reference to it while it is shown. */
	void setModalView (CView* view);
	CView* getModalView () const { return modalView; }

	// CView
	void setViewSize (const CRect& rect, bool invalidate = true) override;
	CMouseEventResult onMouseDown (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseUp (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseMoved (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseExited (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult onMouseCancel () override;
	void invalidChildRect (const CRect& rect) override;
	void invalidRect (const CRect& rect) override;
	/** The areas waiting to be drawn, in frame coordinates. */
	const std::vector<CRect>& getInvalidRects () const { return invalidRects; }

	// IPlatformFrameCallback
	void platformDrawRect (CDrawContext* context, const CRect& rect) override;
	CMouseEventResult platformOnMouseDown (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult platformOnMouseUp (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult platformOnMouseMoved (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult platformOnMouseExited (CPoint& where, const CButtonState& buttons) override;
	CMouseEventResult platformOnMouseCancel () override;

private:
	friend class CView;
	friend class CVSTGUITimer;

	void onViewRemoved (CView* view);
	void registerTimer (CVSTGUITimer* timer);
	void unregisterTimer (CVSTGUITimer* timer);
	void timerStateChanged (CVSTGUITimer* timer);
	void collectDirtyViews (CView* view);
	void updateMouseViews (const CPoint& where, const CButtonState& buttons);
	void clearMouseViews (const CPoint& where, const CButtonState& buttons);

	VSTGUIEditorInterface* editor;
	std::unique_ptr<IPlatformFrame> platformFrame;
	std::vector<CRect> invalidRects;
	std::vector<CVSTGUITimer*> timers;
	std::vector<SharedPointer<CView>> mouseViews; // outermost first
	CView* modalView {nullptr};
	bool modalTracking {false};
	bool buttonDown {false};
};

} // namespace VSTGUI
