#pragma once

// The link's state as reported to its owner. Unscoped and global on purpose: the processor
// forwards it as a plain integer and the controller compares it with integers.
enum ServerStatus : int
{
    NotStarted = 0,   // never reported: what a receiver holds before the first report
    Failed = 1,       // setting up the listening socket failed; the loop reports nothing more
    Started = 2,      // first report of every loop
    Connected = 3,    // a client has been accepted
    Disconnected = 4  // a connection, or a wait for one, has ended
};

static_assert(sizeof(ServerStatus) == 4, "ServerStatus travels as a 32-bit integer");
