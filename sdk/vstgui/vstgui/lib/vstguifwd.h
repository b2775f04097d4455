// Forward declarations of the toolkit's classes.
#pragma once

namespace VSTGUI {
// Only declared here, so headers can name these types through pointers or references without
// including their definitions.
class CBaseObject;
class CBitmap;
class CControl;
class CDrawContext;
class CFontDesc;
class CFrame;
class CGradient;
class CView;
class CViewContainer;
class CVSTGUITimer;
class IControlListener;
class IController;
class IUIDescription;
class IViewListener;
class UIAttributes;
class UIDescription;
class VSTGUIEditorInterface;
struct CButtonState;
struct CColor;
struct CPoint;
struct CRect;
} // namespace VSTGUI
