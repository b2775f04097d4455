// Version of the module, used by the class entries and the Windows version resource.
#pragma once

#define QUORVANTA_TESSEL_VERSION_MAJOR 1
#define QUORVANTA_TESSEL_VERSION_MINOR 0
#define QUORVANTA_TESSEL_VERSION_PATCH 2
#define QUORVANTA_TESSEL_VERSION_BUILD 0

#define QUORVANTA_TESSEL_VERSION_STR "1.0.2.0"
#define QUORVANTA_TESSEL_SHORT_VERSION_STR "1.0.2"
