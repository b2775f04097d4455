// The host's side of the message connection between a component and its controller.
#pragma once

#include "pluginterfaces/vst/ivstmessage.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace TestHost {

/** One direction of the connection: the source component connects to this proxy, which forwards
    every message to the destination and records it. Deferred, it queues the messages instead,
    as hosts that deliver on their UI thread do, until deliverPending. Create with
    owned (new ConnectionProxy (source)). */
class ConnectionProxy : public Steinberg::Vst::IConnectionPoint
{
public:
	explicit ConnectionProxy (Steinberg::Vst::IConnectionPoint* source);
	virtual ~ConnectionProxy ();

	// IConnectionPoint, host's main thread: connect (destination) also connects the source to
	// this proxy; disconnect undoes both.
	Steinberg::tresult PLUGIN_API connect (Steinberg::Vst::IConnectionPoint* other) SMTG_OVERRIDE;
	Steinberg::tresult PLUGIN_API disconnect (Steinberg::Vst::IConnectionPoint* other) SMTG_OVERRIDE;
	// Any thread: the sender's.
	Steinberg::tresult PLUGIN_API notify (Steinberg::Vst::IMessage* message) SMTG_OVERRIDE;

	// The test's side, any thread.
	/** Every message that passed since the last clearRecorded, oldest first; optionally only those
	    with one ID. */
	std::vector<Steinberg::IPtr<Steinberg::Vst::IMessage>> messages (const char* messageID = nullptr) const;
	/** Waits until the n-th (from 0) recorded message with this ID has arrived; null on time-out. */
	Steinberg::IPtr<Steinberg::Vst::IMessage> waitFor (const char* messageID,
	                                                    std::chrono::milliseconds timeout,
	                                                    size_t n = 0) const;
	void clearRecorded ();

	/** Queue instead of forwarding (main thread). */
	void setDeferred (bool state) { deferred = state; }
	/** Forwards the queued messages on the calling thread, oldest first; returns how many. */
	size_t deliverPending ();

	DECLARE_FUNKNOWN_METHODS

private:
	Steinberg::Vst::IConnectionPoint* source;
	std::atomic<Steinberg::Vst::IConnectionPoint*> destination {nullptr};
	std::atomic<bool> deferred {false};
	mutable std::mutex mutex;
	mutable std::condition_variable arrived;
	std::vector<Steinberg::IPtr<Steinberg::Vst::IMessage>> recorded;
	std::deque<Steinberg::IPtr<Steinberg::Vst::IMessage>> pending;
};

} // namespace TestHost
