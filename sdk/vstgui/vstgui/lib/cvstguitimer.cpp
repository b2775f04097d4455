/*
 * Keeps a timer's running state and reports each change to its frame through timerStateChanged;
 * the frame calls onPlatformTimer on each tick. A timer with no frame, or whose frame has closed,
 * cannot start.
 */
#include "cvstguitimer.h"

#include "cframe.h"

namespace VSTGUI {

const IdStringPtr CVSTGUITimer::kMsgTimer = "timer";

CVSTGUITimer::CVSTGUITimer (CBaseObject* timerObject, uint32_t fireTime, CFrame* frame, bool doStart)
: timerObject (timerObject), frame (frame), fireTime (fireTime)
{
	// Registered before start, since start reports to the frame.
	if (frame)
		frame->registerTimer (this);
	if (doStart)
		start ();
}

CVSTGUITimer::CVSTGUITimer (CallbackFunc callback, uint32_t fireTime, CFrame* frame, bool doStart)
: callback (std::move (callback)), frame (frame), fireTime (fireTime)
{
	if (frame)
		frame->registerTimer (this);
	if (doStart)
		start ();
}

CVSTGUITimer::~CVSTGUITimer () noexcept
{
	stop ();
	if (frame)
		frame->unregisterTimer (this);
}

bool CVSTGUITimer::start ()
{
	if (running || !frame || fireTime == 0)
		return false;
	running = true;
	frame->timerStateChanged (this);
	return true;
}

bool CVSTGUITimer::stop ()
{
	if (!running)
		return false;
	running = false;
	if (frame)
		frame->timerStateChanged (this);
	return true;
}

bool CVSTGUITimer::setFireTime (uint32_t newFireTime)
{
	// Zero is refused and the old time is kept.
	if (newFireTime == 0)
		return false;
	fireTime = newFireTime;
	if (running && frame)
		frame->timerStateChanged (this);
	return true;
}

void CVSTGUITimer::frameClosed ()
{
	running = false;
	frame = nullptr;
}

void CVSTGUITimer::onPlatformTimer ()
{
	if (!running)
		return;
	// guard keeps the timer alive if the callback drops the last reference; a callback takes
	// precedence over timerObject.
	SharedPointer<CVSTGUITimer> guard (this); // the callback may let go of the timer
	if (callback)
		callback (this);
	else if (timerObject)
		timerObject->notify (this, kMsgTimer);
}

} // namespace VSTGUI
