// Shared pieces of the toolkit's tests: a resource folder of their own, images made in memory,
// a frame opened in memory with a clock the test moves, and a listener that writes down calls.
#pragma once

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/ccontrol.h"
#include "vstgui/lib/platform/manualrunloop.h"
#include "vstgui/lib/platform/resources.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace TestHelpers {

/** A fresh resource folder for one test; the toolkit reads from it until the test ends. Its
    name goes beyond ASCII: the toolkit's paths are UTF-8 and must reach the files as such (on
    Windows a narrow path would be read in the ANSI code page). */
class TempResources
{
public:
	TempResources ()
	{
		std::random_device random;
		const auto base = std::filesystem::temp_directory_path ();
		for (int attempt = 0; attempt < 100 && folder.empty (); ++attempt)
		{
			const auto candidate = base / std::filesystem::u8path ("vstgui-t\xC3\xABst-" + std::to_string (random ()));
			std::error_code ec;
			if (std::filesystem::create_directory (candidate, ec))
				folder = candidate.u8string ();
		}
		VSTGUI::setResourcePath (folder);
	}
	~TempResources ()
	{
		VSTGUI::setResourcePath ("");
		std::error_code ec;
		if (!folder.empty ())
			std::filesystem::remove_all (std::filesystem::u8path (folder), ec);
	}
	/** UTF-8. */
	std::string path (const std::string& name) const { return folder + "/" + name; }
	void write (const std::string& name, const std::string& text) const
	{
		std::ofstream (std::filesystem::u8path (path (name)), std::ios::binary) << text;
	}
	/** A PNG of frames stacked vertically, each filled with one colour. */
	void writeStrip (const std::string& name, int width, int frameHeight,
	                 const std::vector<VSTGUI::CColor>& colors) const
	{
		VSTGUI::CRenderedImage image (width, frameHeight * static_cast<int> (colors.size ()));
		{
			VSTGUI::CDrawContext context (image);
			for (size_t i = 0; i < colors.size (); ++i)
			{
				const auto top = static_cast<double> (i) * frameHeight;
				context.setFillColor (colors[i]);
				context.drawRect (VSTGUI::CRect (0, top, width, top + frameHeight), VSTGUI::kDrawFilled);
			}
		}
		image.savePNG (path (name));
	}
	const std::string& getFolder () const { return folder; }

private:
	std::string folder;
};

/** A frame opened in memory; its timers run when the test advances the clock. */
class OffscreenFrame
{
public:
	OffscreenFrame (int width, int height)
	{
		frame = new VSTGUI::CFrame (VSTGUI::CRect (0, 0, width, height), nullptr);
		VSTGUI::OffscreenFrameConfig config;
		config.runLoop = &runLoop;
		frame->open (nullptr, VSTGUI::PlatformType::kOffscreen, &config);
	}
	~OffscreenFrame () { frame->close (); }

	VSTGUI::CFrame* operator-> () const { return frame; }
	VSTGUI::CFrame* get () const { return frame; }
	VSTGUI::OffscreenPlatformFrame* platform () const
	{
		return dynamic_cast<VSTGUI::OffscreenPlatformFrame*> (frame->getPlatformFrame ());
	}

	void press (double x, double y)
	{
		VSTGUI::CPoint p (x, y);
		frame->platformOnMouseDown (p, VSTGUI::kLButton);
	}
	void move (double x, double y, bool buttonDown = false)
	{
		VSTGUI::CPoint p (x, y);
		frame->platformOnMouseMoved (p, buttonDown ? VSTGUI::kLButton : 0);
	}
	void release (double x, double y)
	{
		VSTGUI::CPoint p (x, y);
		frame->platformOnMouseUp (p, VSTGUI::kLButton);
	}
	void click (double x, double y)
	{
		press (x, y);
		release (x, y);
	}

	VSTGUI::ManualRunLoop runLoop;

private:
	VSTGUI::CFrame* frame;
};

/** Writes down what a control tells its listener: "begin", "value <v>", "end". */
struct RecordingListener : VSTGUI::IControlListener
{
	void valueChanged (VSTGUI::CControl* c) override { calls.push_back ("value " + format (c->getValue ())); }
	void controlBeginEdit (VSTGUI::CControl*) override { calls.push_back ("begin"); }
	void controlEndEdit (VSTGUI::CControl*) override { calls.push_back ("end"); }
	static std::string format (float v)
	{
		char text[32];
		std::snprintf (text, sizeof (text), "%g", static_cast<double> (v));
		return text;
	}
	std::vector<std::string> calls;
};

} // namespace TestHelpers
