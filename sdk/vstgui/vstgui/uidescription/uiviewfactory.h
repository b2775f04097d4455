// Builds the toolkit's views from the "class" attribute of a description node and applies the
// attributes that VSTGUI's view creators know for each class.
#pragma once

#include "../lib/vstguifwd.h"

namespace VSTGUI {

namespace UIViewFactory {

/** A new view of the node's "class" with its attributes applied, or nullptr for a class this
    toolkit does not have (or none). */
CView* createView (const UIAttributes& attributes, const IUIDescription* description);
/** Applies the attributes that the view's classes know, from CView down. */
void applyAttributeValues (CView* view, const UIAttributes& attributes,
                           const IUIDescription* description);

} // namespace UIViewFactory
} // namespace VSTGUI
