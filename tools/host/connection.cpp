/*
 * Sits between a component and its peer. connect stores the destination and makes the source
 * connect to this proxy. notify records each message, then forwards it or queues it. The test
 * reads the record through messages and waitFor. A condition variable wakes waiters on each
 * arrival, and deliverPending later forwards whatever deferral queued.
 */
#include "host/connection.h"

#include <cstring>

namespace TestHost {

using namespace Steinberg;

namespace {

// A null messageID matches every message. A message whose own ID is null matches only that null
// filter.
bool hasID (Vst::IMessage* message, const char* messageID)
{
	const char* id = message->getMessageID ();
	return messageID == nullptr || (id != nullptr && std::strcmp (id, messageID) == 0);
}

} // namespace

ConnectionProxy::ConnectionProxy (Vst::IConnectionPoint* source) : source (source)
{
	FUNKNOWN_CTOR
}

ConnectionProxy::~ConnectionProxy ()
{
	FUNKNOWN_DTOR
}

IMPLEMENT_FUNKNOWN_METHODS (ConnectionProxy, Vst::IConnectionPoint, Vst::IConnectionPoint::iid)

tresult PLUGIN_API ConnectionProxy::connect (Vst::IConnectionPoint* other)
{
	if (other == nullptr || source == nullptr)
		return kInvalidArgument;
	// Only one destination is held, so a second connect fails until disconnect clears it.
	if (destination.load () != nullptr)
		return kResultFalse;
	// The destination is set before the source connects, so a message the source sends during
	// connect is already forwarded. A failed connect rolls it back.
	destination = other;
	tresult result = source->connect (this);
	if (result != kResultOk)
		destination = nullptr;
	return result;
}

tresult PLUGIN_API ConnectionProxy::disconnect (Vst::IConnectionPoint* other)
{
	if (other == nullptr)
		return kInvalidArgument;
	if (other == source)
	{
		// A component that terminates while still connected lets go of its peer this way.
		destination = nullptr;
		return kResultOk;
	}
	if (other != destination.load ())
		return kInvalidArgument;
	// Cleared first: a message sent meanwhile from another thread is recorded but goes nowhere.
	destination = nullptr;
	return source->disconnect (this);
}

tresult PLUGIN_API ConnectionProxy::notify (Vst::IMessage* message)
{
	if (message == nullptr)
		return kInvalidArgument;
	// Deferral is read once so that queuing and the early return follow the same choice even if
	// setDeferred runs meanwhile.
	const bool defer = deferred;
	{
		std::lock_guard<std::mutex> lock (mutex);
		recorded.emplace_back (message);
		if (defer)
			pending.emplace_back (message);
	}
	// This wakes waitFor callers, after the lock is released.
	arrived.notify_all ();
	if (defer)
		return kResultOk;
	// Forwarded outside the lock: the destination may answer through the other proxy.
	Vst::IConnectionPoint* to = destination.load ();
	return to ? to->notify (message) : kResultFalse;
}

std::vector<IPtr<Vst::IMessage>> ConnectionProxy::messages (const char* messageID) const
{
	std::lock_guard<std::mutex> lock (mutex);
	std::vector<IPtr<Vst::IMessage>> result;
	for (auto& message : recorded)
		if (hasID (message, messageID))
			result.push_back (message);
	return result;
}

IPtr<Vst::IMessage> ConnectionProxy::waitFor (const char* messageID,
                                              std::chrono::milliseconds timeout, size_t n) const
{
	std::unique_lock<std::mutex> lock (mutex);
	IPtr<Vst::IMessage> found;
	// The predicate is checked again on each wake-up and counts matches: with n 1, the second
	// matching message is returned. On time-out, found stays null.
	arrived.wait_for (lock, timeout, [&] {
		size_t seen = 0;
		for (auto& message : recorded)
			if (hasID (message, messageID) && seen++ == n)
			{
				found = message;
				return true;
			}
		return false;
	});
	return found;
}

void ConnectionProxy::clearRecorded ()
{
	std::lock_guard<std::mutex> lock (mutex);
	recorded.clear ();
}

size_t ConnectionProxy::deliverPending ()
{
	size_t count = 0;
	for (;;)
	{
		IPtr<Vst::IMessage> message;
		{
			// One message is taken under the lock and delivered outside it, so messages queued
			// during delivery are also forwarded in this call. Messages are counted even when
			// there is no destination.
			std::lock_guard<std::mutex> lock (mutex);
			if (pending.empty ())
				return count;
			message = pending.front ();
			pending.pop_front ();
		}
		if (Vst::IConnectionPoint* to = destination.load ())
			to->notify (message);
		++count;
	}
}

} // namespace TestHost
