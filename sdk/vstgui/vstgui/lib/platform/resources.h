// The folder that bitmaps and UI descriptions are read from. In a module it is found at start-up:
// a module initializer points it at "Resources" beside the module's folder (inside a bundle:
// Contents/Resources). Programs without a module set it themselves.
#pragma once

#include <string>

namespace VSTGUI {

/** UI thread, or the module's first entry call. A trailing separator ("\\" on Windows, else "/") is
    added when missing. */
void setResourcePath (const std::string& folder);
/** The folder, with a trailing separator; empty until set. */
std::string getResourcePath ();
/** A resource's file path: the name itself when absolute (on Windows also "C:\\..."), else the
    folder followed by the name, its "/" turned into the platform's separator. Paths are UTF-8. */
std::string resolveResourcePath (const std::string& name);
/** The resource folder of the module at modulePath: the path without its file name and without
    its folder's name, followed by "Resources" and the platform's separator; either separator
    splits modulePath. */
std::string resourcePathForModule (const std::string& modulePath);

} // namespace VSTGUI
