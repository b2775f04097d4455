// host BUNDLE...: loads each VST3 bundle (or every bundle in a folder) and prints its factory,
// classes and, for each audio module class, its controller class and buses.
// host --play SECONDS [--tempo BPM] [--start-after SECONDS] BUNDLE: runs the plug-in in real time
// on a rolling transport and prints what it plays.
#include "host/hostcontext.h"
#include "host/messages.h"
#include "host/module.h"
#include "host/play.h"
#include "host/plugin.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

std::string hex (const FUID& cid)
{
	// The zeroed 33-char buffer holds the 32 hex digits that toString writes, plus the terminator.
	char8 text[33] = {};
	cid.toString (text);
	return text;
}

const char* busTypeName (BusType type)
{
	// Any bus type other than kMain is labelled aux.
	return type == kMain ? "main" : "aux";
}

// Prints buses in four passes: audio in, audio out, event in, event out. Numbering starts at 0
// within each kind, so one stereo main output prints as audio out 0 with 2 channels, main.
void printBuses (TestHost::PluginInstance& plugin)
{
	struct Kind
	{
		MediaType type;
		BusDirection dir;
		const char* label;
	};
	const Kind kinds[] = {{kAudio, kInput, "audio in"},
	                      {kAudio, kOutput, "audio out"},
	                      {kEvent, kInput, "event in"},
	                      {kEvent, kOutput, "event out"}};
	for (const auto& kind : kinds)
	{
		auto infos = plugin.buses (kind.type, kind.dir);
		for (size_t i = 0; i < infos.size (); ++i)
		{
			const BusInfo& info = infos[i];
			std::printf ("    %s %zu: \"%s\", %d channel%s, %s%s\n", kind.label, i,
			             TestHost::toUtf8 (info.name).c_str (), info.channelCount,
			             info.channelCount == 1 ? "" : "s", busTypeName (info.busType),
			             (info.flags & BusInfo::kDefaultActive) ? ", active by default" : "");
		}
	}
}

// Loads one bundle, gives its factory a fresh host context, and prints factory and class records.
// Only audio module classes are instantiated, to print their controller class and buses. Returns 1
// if loading fails, if the factory lists no class, or if any instance fails. The remaining classes
// are still described after a failure.
int describe (const std::string& path)
{
	// host is declared before module and plugin. Locals are destroyed in reverse order, so the
	// context outlives every plug-in object handed it, as HostContext requires.
	TestHost::HostContext host;
	std::string error;
	auto module = TestHost::Module::load (path, error);
	if (!module)
	{
		std::fprintf (stderr, "%s: %s\n", path.c_str (), error.c_str ());
		return 1;
	}
	module->setHostContext (&host);
	std::printf ("%s\n  module: %s\n", path.c_str (), module->filePath ().c_str ());
	auto factory = module->factoryInfo ();
	std::printf ("  factory: vendor \"%s\", url \"%s\", email \"%s\", flags 0x%x\n",
	             factory.vendor.c_str (), factory.url.c_str (), factory.email.c_str (),
	             static_cast<unsigned> (factory.flags));
	auto classes = module->classes ();
	if (classes.empty ())
	{
		std::fprintf (stderr, "%s: the factory offers no class\n", path.c_str ());
		return 1;
	}
	int status = 0;
	for (size_t i = 0; i < classes.size (); ++i)
	{
		const auto& c = classes[i];
		std::printf ("  class %zu: \"%s\" (%s)\n", i, c.name.c_str (), c.category.c_str ());
		std::printf ("    cid %s, sub-categories \"%s\", vendor \"%s\", version \"%s\", sdk \"%s\", "
		             "flags 0x%x\n",
		             hex (c.cid).c_str (), c.subCategories.c_str (), c.vendor.c_str (),
		             c.version.c_str (), c.sdkVersion.c_str (), static_cast<unsigned> (c.classFlags));
		if (c.category != kVstAudioEffectClass)
			continue;
		TestHost::PluginOptions options;
		// Printing the controller class and buses needs only the component, so no controller is
		// requested.
		options.withController = false;
		auto plugin = TestHost::PluginInstance::create (*module, host, c.cid, error, options);
		if (!plugin)
		{
			std::fprintf (stderr, "    %s\n", error.c_str ());
			status = 1;
			continue;
		}
		TUID controller {};
		// The controller line is printed only when the component answers kResultOk.
		if (plugin->component ()->getControllerClassId (controller) == kResultOk)
			std::printf ("    controller class %s\n", hex (FUID::fromTUID (controller)).c_str ());
		printBuses (*plugin);
	}
	return status;
}

} // namespace

int main (int argc, char* argv[])
{
	const char* usage = "usage: host BUNDLE.vst3|FOLDER...\n"
	                    "       host --play SECONDS [--tempo BPM] [--start-after SECONDS] BUNDLE.vst3\n";
	if (argc < 2)
	{
		std::fputs (usage, stderr);
		return 2;
	}
	if (std::string (argv[1]) == "--play")
	{
		TestHost::PlayOptions options;
		std::string bundle;
		// Starting at 1 lets --play SECONDS go through the same branches as the other options. For
		// example, --play 4 --tempo 90 x.vst3 gives seconds 4, tempo 90 and bundle x.vst3. An
		// option with no value after it falls through to the usage error.
		for (int i = 1; i < argc; ++i)
		{
			const std::string arg = argv[i];
			const bool hasValue = i + 1 < argc;
			if (arg == "--play" && hasValue)
				options.seconds = std::atof (argv[++i]);
			else if (arg == "--tempo" && hasValue)
				options.tempo = std::atof (argv[++i]);
			else if (arg == "--start-after" && hasValue)
				options.startAfter = std::atof (argv[++i]);
			else if (bundle.empty () && arg.rfind ("--", 0) != 0)
				bundle = arg;
			else
			{
				std::fputs (usage, stderr);
				return 2;
			}
		}
		// The negated comparisons also reject NaN, and the 0 that atof returns for text it cannot
		// parse.
		if (bundle.empty () || !(options.seconds > 0) || !(options.tempo > 0) || options.startAfter < 0)
		{
			std::fputs (usage, stderr);
			return 2;
		}
		return TestHost::play (bundle, options);
	}
	namespace fs = std::filesystem;
	int status = 0;
	for (int i = 1; i < argc; ++i)
	{
		fs::path arg = fs::u8path (argv[i]);
		std::vector<std::string> bundles;
		std::error_code ec;
		// A folder named *.vst3 is a bundle, so it is described directly rather than scanned. If
		// is_directory fails, ec absorbs the error and the path is treated as a bundle.
		if (fs::is_directory (arg, ec) && arg.extension () != ".vst3")
		{
			for (auto& entry : fs::directory_iterator (arg, ec))
				if (entry.path ().extension () == ".vst3")
					bundles.push_back (entry.path ().u8string ());
			// Sorting makes the output order independent of directory iteration order.
			std::sort (bundles.begin (), bundles.end ());
			if (bundles.empty ())
			{
				std::fprintf (stderr, "%s: no .vst3 bundle\n", argv[i]);
				status = 1;
			}
		}
		else
			bundles.push_back (argv[i]);
		// OR-ing keeps status at 1 once any bundle fails, while the rest are still described.
		for (auto& bundle : bundles)
			status |= describe (bundle);
	}
	return status;
}
