#include "cfont.h"

namespace VSTGUI {

namespace {
// Static objects: their one reference is never given away, so forget never reaches zero.
CFontDesc systemFont ("Sans", 12);
CFontDesc normalFontVeryBig ("Sans", 18);
CFontDesc normalFontBig ("Sans", 14);
CFontDesc normalFont ("Sans", 12);
CFontDesc normalFontSmall ("Sans", 11);
CFontDesc normalFontSmaller ("Sans", 10);
CFontDesc normalFontVerySmall ("Sans", 9);
CFontDesc symbolFont ("Symbol", 12);
} // namespace

const CFontRef kSystemFont = &systemFont;
const CFontRef kNormalFontVeryBig = &normalFontVeryBig;
const CFontRef kNormalFontBig = &normalFontBig;
const CFontRef kNormalFont = &normalFont;
const CFontRef kNormalFontSmall = &normalFontSmall;
const CFontRef kNormalFontSmaller = &normalFontSmaller;
const CFontRef kNormalFontVerySmall = &normalFontVerySmall;
const CFontRef kSymbolFont = &symbolFont;

} // namespace VSTGUI
