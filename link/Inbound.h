#pragma once

#include <vector>

namespace Quorvanta {

class Server;

// The double stored least significant byte first at the offset. The caller checks the size.
double readDouble(const std::vector<char>& body, int offset);

// Decodes one body from the companion application and calls the matching callback of the
// server, if set. Bodies that cannot be decoded (empty, unknown type, too short, a MIDI status
// other than note on, note off or control change) are dropped silently. Exceptions of the
// callbacks pass through. Server thread.
void decodeMessage(const std::vector<char>& body, const Server& server);

} // namespace Quorvanta
