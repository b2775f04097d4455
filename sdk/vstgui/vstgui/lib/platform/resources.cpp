#include "resources.h"

#include "public.sdk/source/main/moduleinit.h"

#include <algorithm>

namespace VSTGUI {

namespace {
std::string& resourceFolder ()
{
	static std::string folder;
	return folder;
}

// Joins folders and names. Windows takes a \\?\ path as it is, where "/" is no separator.
#if defined(_WIN32)
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

bool isSeparator (char c)
{
	return c == '/' || c == '\\';
}

bool isAbsolute (const std::string& path)
{
	if (!path.empty () && isSeparator (path[0]))
		return true;
#if defined(_WIN32)
	// "C:\..." or "C:/..."
	if (path.size () >= 3 && path[1] == ':' && isSeparator (path[2]))
		return true;
#endif
	return false;
}

// Starts the toolkit's resource lookup when the host first enters the module.
Steinberg::ModuleInitializer initResources ([] {
	const auto& modulePath = Steinberg::getPlatformModulePath ();
	if (!modulePath.empty ())
		setResourcePath (resourcePathForModule (modulePath));
});
Steinberg::ModuleTerminator exitResources ([] { resourceFolder ().clear (); });
} // namespace

void setResourcePath (const std::string& folder)
{
	auto& f = resourceFolder ();
	f = folder;
	if (!f.empty () && !isSeparator (f.back ()))
		f += kSeparator;
}

std::string getResourcePath ()
{
	return resourceFolder ();
}

std::string resolveResourcePath (const std::string& name)
{
	if (isAbsolute (name))
		return name;
	std::string relative (name);
	std::replace (relative.begin (), relative.end (), '/', kSeparator);
	return resourceFolder () + relative;
}

std::string resourcePathForModule (const std::string& modulePath)
{
	auto fileStart = modulePath.find_last_of ("/\\");
	if (fileStart == std::string::npos)
		return std::string ("Resources") + kSeparator;
	auto folder = modulePath.substr (0, fileStart); // without the file name
	auto folderStart = folder.find_last_of ("/\\");
	auto parent = folderStart == std::string::npos ? std::string () : folder.substr (0, folderStart + 1);
	return parent + "Resources" + kSeparator;
}

} // namespace VSTGUI
