// Names a resource: a file in the resource folder (see platform/resources.h).
#pragma once

#include "vstguibase.h"

namespace VSTGUI {

class CResourceDescription
{
public:
	CResourceDescription () = default;
	CResourceDescription (UTF8StringPtr name) : name (name ? name : "") {}
	CResourceDescription (std::string name) : name (std::move (name)) {}
	const std::string& getName () const { return name; }

private:
	std::string name;
};

} // namespace VSTGUI
