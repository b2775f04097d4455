// Reference counting for every SDK object on Linux.
//
// Debian's SDK adds atomically there but then reads the count again without synchronisation, so
// two threads releasing one object at once can both read 0 and both delete it (messages travel
// between the server, audio and UI threads). Every program and module links the SDK with
// --wrap for that function, which sends each call here instead.
#include <cstdint>

extern "C" std::int32_t __wrap__ZN9Steinberg15FUnknownPrivate9atomicAddERii (std::int32_t* var, std::int32_t d)
{
	return __atomic_add_fetch (var, d, __ATOMIC_SEQ_CST);
}
