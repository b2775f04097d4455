// Mouse buttons and modifier keys of a mouse event, and the answers of mouse handlers.
#pragma once

#include <cstdint>

namespace VSTGUI {

// Bit flags ORed into one state; bit 0 is unused, so kLButton is 2.
enum CButton
{
	kLButton = 1 << 1,
	kMButton = 1 << 2,
	kRButton = 1 << 3,
	kShift = 1 << 4,
	kControl = 1 << 5,
	kAlt = 1 << 6,
	kApple = 1 << 7,
	kButton4 = 1 << 8,
	kButton5 = 1 << 9,
	kDoubleClick = 1 << 10
};

struct CButtonState
{
	constexpr CButtonState (int32_t state = 0) : state (state) {}
	// Only the three main buttons: for kLButton | kShift (2 | 16 = 18) this gives 2 and
	// getModifierState gives 16; kButton4, kButton5 and kDoubleClick appear in neither.
	constexpr int32_t getButtonState () const { return state & (kLButton | kMButton | kRButton); }
	constexpr int32_t getModifierState () const { return state & (kShift | kControl | kAlt | kApple); }
	constexpr bool isLeftButton () const { return (state & kLButton) != 0; }
	constexpr bool isRightButton () const { return (state & kRButton) != 0; }
	constexpr bool isDoubleClick () const { return (state & kDoubleClick) != 0; }
	// The raw state, with every flag.
	constexpr int32_t operator() () const { return state; }
	constexpr int32_t operator& (int32_t mask) const { return state & mask; }
	constexpr bool operator== (const CButtonState& o) const { return state == o.state; }
	constexpr bool operator!= (const CButtonState& o) const { return state != o.state; }

	int32_t state;
};

enum CMouseEventResult
{
	// The values count up from 0 in this order.
	kMouseEventNotImplemented = 0,
	kMouseEventHandled,
	kMouseEventNotHandled,
	kMouseDownEventHandledButDontNeedMovedOrUpEvents,
	kMouseMoveEventHandledButDontNeedMoreEvents
};

} // namespace VSTGUI
