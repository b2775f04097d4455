#include "controller/UIThreadQueue.h"

namespace {
// The module's one queue, shared by every controller and editor in the process and owned by the
// controllers: it goes with the last of them.
std::mutex moduleQueueMutex;
std::weak_ptr<UIThreadQueue> moduleQueue;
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

size_t UIThreadQueue::size () const
{
	std::lock_guard<std::mutex> lock (mutex);
	return tasks.size ();
}

std::shared_ptr<UIThreadQueue> shareUIThreadQueue ()
{
	std::lock_guard<std::mutex> lock (moduleQueueMutex);
	auto queue = moduleQueue.lock ();
	if (!queue)
	{
		queue = std::make_shared<UIThreadQueue> ();
		moduleQueue = queue;
	}
	return queue;
}

std::shared_ptr<UIThreadQueue> currentUIThreadQueue ()
{
	std::lock_guard<std::mutex> lock (moduleQueueMutex);
	return moduleQueue.lock ();
}
