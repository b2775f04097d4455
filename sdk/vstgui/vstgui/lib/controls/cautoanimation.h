// An animation drawn from a bitmap of several images stacked vertically. It is drawn only while
// open (openWindow until closeWindow); with an animation time it steps to the next image on a
// timer of its own, which runs only while it is open and attached to a frame.
#pragma once

#include "ccontrol.h"

namespace VSTGUI {

class CAutoAnimation : public CControl
{
public:
	CAutoAnimation (const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background,
	                const CPoint& offset = CPoint (0, 0));
	~CAutoAnimation () noexcept override;

	virtual void openWindow ();
	virtual void closeWindow ();
	bool isWindowOpened () const { return windowOpened; }

	virtual void nextPixmap ();
	virtual void previousPixmap ();
	/** The index of the image shown, from 0 to getNumSubPixmaps () - 1. */
	int32_t getCurrentPixmap () const { return current; }

	/** Number of images in the bitmap; from the bitmap's and one image's height unless set. */
	void setNumSubPixmaps (int32_t count);
	int32_t getNumSubPixmaps () const;
	void setHeightOfOneImage (CCoord height);
	CCoord getHeightOfOneImage () const { return heightOfOneImage; }
	/** Milliseconds per image; 0 (the default) runs no timer. */
	void setAnimationTime (uint32_t ms);
	uint32_t getAnimationTime () const { return animationTime; }
	bool isAnimationRunning () const;

	void setBackground (CBitmap* background) override;
	void draw (CDrawContext* context) override;
	bool attached (CView* parent) override;
	bool removed (CView* parent) override;

private:
	void updateTimer ();

	CPoint offset;
	CCoord heightOfOneImage;
	int32_t subPixmaps {0};
	int32_t current {0};
	uint32_t animationTime {0};
	bool windowOpened {false};
	SharedPointer<CVSTGUITimer> timer;
};

} // namespace VSTGUI
