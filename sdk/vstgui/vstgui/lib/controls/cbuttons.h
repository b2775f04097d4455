// The buttons: CTextButton (a title on a gradient, kick or on/off) and CKickButton (a bitmap).
#pragma once

#include "ckickbutton.h"
#include "ctextbutton.h"
