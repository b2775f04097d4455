// UI descriptions in one include.
#pragma once

#include "uidescription/icontroller.h"
#include "uidescription/iuidescription.h"
#include "uidescription/uiattributes.h"
#include "uidescription/uidescription.h"
