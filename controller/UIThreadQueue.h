// Carries view updates from whatever thread learns of a change onto the host's UI thread.
#pragma once

#include <cstddef>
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

	/** Any thread. How many tasks wait for a drain. */
	size_t size () const;

	bool isOwnerThread () const { return std::this_thread::get_id () == ownerThreadId; }

private:
	const std::thread::id ownerThreadId;
	std::deque<Task> tasks;
	mutable std::mutex mutex;
};

/** The module's one queue, made on the calling thread (the host's UI thread) when nobody holds it
    yet. Each controller holds it from its initialize on, so it stays, with its waiting tasks, while
    any controller lives. Any thread. */
std::shared_ptr<UIThreadQueue> shareUIThreadQueue ();

/** The module's queue while anyone holds it, else null. Any thread. */
std::shared_ptr<UIThreadQueue> currentUIThreadQueue ();
