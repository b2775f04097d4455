// A timer that belongs to a frame and fires through the frame's back end (on Linux the host's
// run loop). It calls its callback, or sends kMsgTimer to its object's notify.
#pragma once

#include "platform/iplatformframe.h"
#include "vstguibase.h"

#include <functional>

namespace VSTGUI {

class CVSTGUITimer : public CBaseObject, private IPlatformTimerCallback
{
public:
	using CallbackFunc = std::function<void (CVSTGUITimer*)>;

	/** The message sent to the timer object; compare pointers, not text. */
	static const IdStringPtr kMsgTimer;

	/** Sends kMsgTimer to timerObject (not owned) every fireTime milliseconds while running. */
	CVSTGUITimer (CBaseObject* timerObject, uint32_t fireTime, CFrame* frame, bool doStart = false);
	CVSTGUITimer (CallbackFunc callback, uint32_t fireTime, CFrame* frame, bool doStart = false);
	~CVSTGUITimer () noexcept override;

	bool start ();
	bool stop ();
	bool isRunning () const { return running; }
	bool setFireTime (uint32_t newFireTime);
	uint32_t getFireTime () const { return fireTime; }
	CFrame* getFrame () const { return frame; }

private:
	friend class CFrame;
	void onPlatformTimer () override;
	IPlatformTimerCallback* asPlatformTimer () { return this; }
	/** The frame is closing: the timer stops for good. */
	void frameClosed ();

	CallbackFunc callback;
	CBaseObject* timerObject {nullptr};
	CFrame* frame {nullptr};
	uint32_t fireTime;
	bool running {false};
};

} // namespace VSTGUI
