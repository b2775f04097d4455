// host --play: runs one plug-in in real time on a rolling transport and prints what it plays.
#pragma once

#include <string>

namespace TestHost {

struct PlayOptions
{
	double seconds {8.0};     // how long the transport rolls
	double startAfter {2.0};  // stopped blocks before the roll, time for a client to connect
	double tempo {120.0};
	double sampleRate {48000.0};
	int blockSize {512};
};

/** Loads the bundle's first audio module with its controller and processes blocks in real time:
    stopped, rolling, stopped again. Prints each output event and each message the component sends
    its controller. Returns a process exit status. */
int play (const std::string& bundle, const PlayOptions& options);

} // namespace TestHost
