// The module entry's hooks, for test programs that are no module: nothing enters them, so the
// initializers never run and the module path stays empty.
#include "public.sdk/source/main/moduleinit.h"

namespace Steinberg {

ModuleInitializer::ModuleInitializer (ModuleInitFunction, uint32) {}
ModuleTerminator::ModuleTerminator (ModuleInitFunction, uint32) {}

void* getPlatformModuleHandle ()
{
	return nullptr;
}

const std::string& getPlatformModulePath ()
{
	static const std::string empty;
	return empty;
}

} // namespace Steinberg
