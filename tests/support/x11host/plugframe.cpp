/*
 * Implements the host frame's COM side. resizeView counts each request and answers with the view's
 * own onSize. queryInterface hands out the run loop only when one was given at construction.
 */
#include "plugframe.h"

namespace X11Host {

using namespace Steinberg;

tresult PLUGIN_API PlugFrame::resizeView (IPlugView* view, ViewRect* newSize)
{
	if (!view || !newSize)
		return kInvalidArgument;
	++resizeRequests;
	return view->onSize (newSize);
}

tresult PLUGIN_API PlugFrame::queryInterface (const TUID iid, void** obj)
{
	QUERY_INTERFACE (iid, obj, FUnknown::iid, IPlugFrame)
	QUERY_INTERFACE (iid, obj, IPlugFrame::iid, IPlugFrame)
	if (runLoop && FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
	{
		// The caller owns the returned pointer, so a reference is added before handing it out.
		runLoop->addRef ();
		*obj = static_cast<Linux::IRunLoop*> (runLoop.get ());
		return kResultOk;
	}
	*obj = nullptr;
	return kNoInterface;
}

uint32 PLUGIN_API PlugFrame::release ()
{
	auto count = --refCount;
	if (count == 0)
		delete this;
	return count;
}

} // namespace X11Host
