// Carries view updates from whatever thread learns of a change onto the host's UI thread.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class UIThreadQueue
{
public:
	using Task = std::function<void ()>;

	/** Bound to the constructing thread, the host's UI thread. */
	UIThreadQueue ();

	/** Any thread. On the owner thread the task runs at once; elsewhere it waits for drain. */
	void post (Task task);

	/** Owner thread (the editor's timer). Runs the waiting tasks in posting order. */
	void drain ();

	/** Any thread. Discards the waiting tasks. */
	void clear ();

	bool isOwnerThread () const { return std::this_thread::get_id () == ownerThreadId; }

private:
	const std::thread::id ownerThreadId;
	std::deque<Task> tasks;
	std::mutex mutex;
};

/** The module's current queue; each controller's initialize replaces it. Read and replace it only
    through these two, which are safe against each other on any thread. */
std::shared_ptr<UIThreadQueue> currentUIThreadQueue ();
void replaceUIThreadQueue (std::shared_ptr<UIThreadQueue> queue);
