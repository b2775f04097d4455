#include "controller/UIThreadQueue.h"

#include <utility>

namespace {
// The module's one queue, shared by every controller and editor in the process.
std::shared_ptr<UIThreadQueue> gUIThreadQueue;
} // namespace

UIThreadQueue::UIThreadQueue () : ownerThreadId (std::this_thread::get_id ())
{
}

void UIThreadQueue::post (Task task)
{
	if (isOwnerThread ())
	{
		task ();
		return;
	}
	std::lock_guard<std::mutex> lock (mutex);
	tasks.push_back (std::move (task));
}

void UIThreadQueue::drain ()
{
	// Held throughout, so a task posted from another thread meanwhile waits for the next drain.
	std::lock_guard<std::mutex> lock (mutex);
	while (!tasks.empty ())
	{
		tasks.front () ();
		tasks.pop_front ();
	}
}

void UIThreadQueue::clear ()
{
	std::lock_guard<std::mutex> lock (mutex);
	tasks.clear ();
}

std::shared_ptr<UIThreadQueue> currentUIThreadQueue ()
{
	return std::atomic_load (&gUIThreadQueue);
}

void replaceUIThreadQueue (std::shared_ptr<UIThreadQueue> queue)
{
	std::atomic_store (&gUIThreadQueue, std::move (queue));
}
