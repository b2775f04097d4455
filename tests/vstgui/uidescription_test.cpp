// Reading UI descriptions: resources by name, attribute readers, broken files.
#include "testhelpers.h"

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/cfont.h"
#include "vstgui/lib/cgradient.h"
#include "vstgui/uidescription/uiattributes.h"
#include "vstgui/uidescription/uidescription.h"

#include <gtest/gtest.h>

using namespace VSTGUI;

namespace {

// Two bitmaps, one whose file the fixture never writes; a colour with alpha and one without; a
// gradient stop that names a colour rather than giving a value; a control tag whose value is not a
// number; two templates, the second without an origin.
const char* kSmallDescription = R"(<?xml version="1.0" encoding="UTF-8"?>
<vstgui-ui-description version="1">
  <bitmaps>
    <bitmap name="strip" path="strip.png"/>
    <bitmap name="missing" path="nowhere.png"/>
  </bitmaps>
  <fonts>
    <font name="Title" font-name="DejaVu Sans" size="15" bold="true" italic="true"/>
    <font name="Plain" font-name="DejaVu Sans Mono" size="9.5"/>
  </fonts>
  <colors>
    <color name="Accent" rgba="#1080f0c0"/>
    <color name="Opaque" rgba="#102030"/>
  </colors>
  <gradients>
    <gradient name="Button">
      <color-stop rgba="#ffffffff" start="0"/>
      <color-stop rgba="Accent" start="1"/>
    </gradient>
  </gradients>
  <control-tags>
    <control-tag name="Generate" tag="1000"/>
    <control-tag name="Broken" tag="ten"/>
  </control-tags>
  <template name="view" class="CViewContainer" origin="0, 0" size="320, 200"/>
  <template name="other" class="CViewContainer" size="10, 10"/>
</vstgui-ui-description>
)";

// Each test gets a fresh temporary resource folder, a freshly written description and strip image,
// and a description that has already been parsed.
struct Description : testing::Test
{
	void SetUp () override
	{
		resources.write ("editor.uidesc", kSmallDescription);
		// The test below expects 8 wide and 12 high from these arguments: three colour bands of 4
		// rows, stacked.
		resources.writeStrip ("strip.png", 8, 4, {kRedCColor, kGreenCColor, kBlueCColor});
		// owned takes over the reference that new made, so the SharedPointer is the only owner and
		// frees the description with the fixture.
		description = owned (new UIDescription (CResourceDescription ("editor.uidesc")));
		// ASSERT inside SetUp ends the test before its body runs if the description fails to
		// parse.
		ASSERT_TRUE (description->parse ());
	}
	TestHelpers::TempResources resources;
	SharedPointer<UIDescription> description;
};

TEST_F (Description, ResolvesColoursByNameValueAndPredefinedName)
{
	// Each lookup starts from the sentinel (1, 2, 3, 4); a failed lookup must return false and
	// leave the colour exactly as it was.
	struct Case
	{
		const char* name;
		bool found;
		CColor expected;
	} cases[] = {
	    {"Accent", true, CColor (0x10, 0x80, 0xf0, 0xc0)},
	    {"Opaque", true, CColor (0x10, 0x20, 0x30, 0xff)},
	    {"#ff000080", true, CColor (255, 0, 0, 128)},
	    {"~ WhiteCColor", true, kWhiteCColor},
	    {"~ TransparentCColor", true, kTransparentCColor},
	    {"accent", false, CColor (1, 2, 3, 4)},
	    {"#12345", false, CColor (1, 2, 3, 4)},
	    {"#gg0000", false, CColor (1, 2, 3, 4)},
	};
	for (const auto& c : cases)
	{
		// The sentinel is reset for every case, so a failed case cannot inherit a colour that an
		// earlier case wrote.
		CColor color (1, 2, 3, 4);
		EXPECT_EQ (description->getColor (c.name, color), c.found) << c.name;
		EXPECT_EQ (color, c.expected) << c.name;
	}
}

TEST_F (Description, ResolvesFontsGradientsBitmapsAndTags)
{
	// Style must combine both flags: bold and italic on one font give kBoldFace | kItalicFace.
	CFontDesc* title = description->getFont ("Title");
	ASSERT_NE (title, nullptr);
	EXPECT_EQ (title->getName (), "DejaVu Sans");
	EXPECT_EQ (title->getSize (), 15.);
	EXPECT_EQ (title->getStyle (), kBoldFace | kItalicFace);
	EXPECT_EQ (description->getFont ("Plain")->getSize (), 9.5);
	// A "~ " name resolves to the predefined font object itself, so the pointers compare equal.
	EXPECT_EQ (description->getFont ("~ NormalFont"), kNormalFont);
	EXPECT_EQ (description->getFont ("Unknown"), nullptr);

	CGradient* gradient = description->getGradient ("Button");
	ASSERT_NE (gradient, nullptr);
	ASSERT_EQ (gradient->getColorStops ().size (), 2u);
	// The last stop takes the value of the named colour Accent, including its alpha of 0xc0.
	EXPECT_EQ (gradient->getColorStops ().rbegin ()->second, CColor (0x10, 0x80, 0xf0, 0xc0));
	EXPECT_EQ (description->getGradient ("None"), nullptr);

	CBitmap* strip = description->getBitmap ("strip");
	ASSERT_NE (strip, nullptr);
	EXPECT_EQ (strip->getWidth (), 8.);
	EXPECT_EQ (strip->getHeight (), 12.);
	// A second lookup must return the same pointer, so the image is kept after the first read
	// rather than read again.
	EXPECT_EQ (description->getBitmap ("strip"), strip) << "read once";
	// A declared bitmap whose file is absent gives nullptr, the same as a name that was never
	// declared.
	EXPECT_EQ (description->getBitmap ("missing"), nullptr);
	EXPECT_EQ (description->getBitmap ("unknown"), nullptr);

	EXPECT_EQ (description->getTagForName ("Generate"), 1000);
	// A tag value that is not a number gives -1, the same as an unknown name, a name in the wrong
	// case or a null name.
	EXPECT_EQ (description->getTagForName ("Broken"), -1);
	EXPECT_EQ (description->getTagForName ("generate"), -1);
	EXPECT_EQ (description->getTagForName (nullptr), -1);
}

TEST_F (Description, KnowsItsTemplates)
{
	// Template lookup is case-sensitive ("View" finds nothing), and template names come back in
	// document order.
	auto attributes = description->getViewAttributes ("view");
	ASSERT_NE (attributes, nullptr);
	CPoint size;
	EXPECT_TRUE (attributes->getPointAttribute ("size", size));
	EXPECT_EQ (size, CPoint (320, 200));
	EXPECT_EQ (description->getViewAttributes ("View"), nullptr);
	EXPECT_EQ (description->getTemplateNames (), (std::vector<std::string> {"view", "other"}));
	// Creating a view from an unknown template name returns nullptr, even with no controller.
	EXPECT_EQ (description->createView ("nothing", nullptr), nullptr);
}

TEST (DescriptionFailures, BrokenOrMissingDescriptionsDoNotParse)
{
	TestHelpers::TempResources resources;
	// All cases reuse one file name, and each write replaces the text of the case before it.
	const std::pair<const char*, const char*> cases[] = {
	    {"unclosed element", "<vstgui-ui-description><template name=\"view\">"},
	    {"not XML", "this is not xml"},
	    {"empty file", ""},
	    {"another root element", "<ui-description><template name=\"view\"/></ui-description>"},
	    {"two root elements", "<vstgui-ui-description/><vstgui-ui-description/>"},
	    {"mismatched tags", "<vstgui-ui-description><a></b></vstgui-ui-description>"},
	};
	for (const auto& c : cases)
	{
		resources.write ("broken.uidesc", c.second);
		auto d = owned (new UIDescription (CResourceDescription ("broken.uidesc")));
		EXPECT_FALSE (d->parse ()) << c.first;
		// A failed parse keeps no template at all, not even the one declared in an unclosed
		// element.
		EXPECT_EQ (d->getViewAttributes ("view"), nullptr) << c.first;
	}
	auto missing = owned (new UIDescription (CResourceDescription ("absent.uidesc")));
	EXPECT_FALSE (missing->parse ());
}

// One set of texts for every platform: each reads the same, or fails the same, whichever XML
// parser the platform has (expat on Linux, XmlLite on Windows).
TEST (DescriptionTexts, ReadTheSameOnEveryPlatform)
{
	// Builds a one-template document; before goes ahead of the root, rootAttributes and
	// templateAttributes are appended inside those tags, and the title attribute carries the value
	// that each case checks.
	auto document = [] (const std::string& title, const std::string& before = "",
	                    const std::string& rootAttributes = "", const std::string& templateAttributes = "") {
		return before + "<vstgui-ui-description" + rootAttributes + "><template name=\"view\" class=\"CView\" title=\"" +
		       title + "\"" + templateAttributes + "/></vstgui-ui-description>";
	};
	// Depth counts the root and the template: nested(256) adds 254 view elements, so 256 in all;
	// nested(257) adds 255.
	auto nested = [] (int depth) {
		std::string text = "<vstgui-ui-description><template name=\"view\" class=\"CViewContainer\" title=\"deep\">";
		for (int i = 2; i < depth; ++i)
			text += "<view class=\"CViewContainer\">";
		for (int i = 2; i < depth; ++i)
			text += "</view>";
		return text + "</template></vstgui-ui-description>";
	};
	// Prefixes the little-endian UTF-16 byte order mark and follows each ASCII byte with a zero
	// byte, which is the UTF-16LE form of ASCII text.
	auto utf16 = [] (const std::string& ascii) {
		std::string text = "\xFF\xFE";
		for (char c : ascii)
			text += std::string (1, c) + '\0';
		return text;
	};

	struct Case
	{
		const char* what;
		std::string text;
		// Refused cases still build complete documents, so each refusal comes from the one feature
		// that the case names.
		const char* title; // nullptr: the text is refused
	} cases[] = {
	    {"plain", document ("Go"), "Go"},
	    {"declaration and byte order mark", document ("Go", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), "Go"},
	    {"declaration in single quotes, encoding in lower case", document ("Go", "<?xml version='1.0' encoding='utf-8'?>"), "Go"},
	    {"predefined entities and character references", document ("&amp;&lt;&gt;&quot;&apos;&#x41;&#66;"), "&<>\"'AB"},
	    {"UTF-8 beyond ASCII", document ("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5"},
	    {"white space in a value becomes blanks", document ("a\nb\tc\r\nd"), "a b c d"},
	    {"text, comments, processing instructions and CDATA are skipped",
	     "<!-- a --><?pi x?><vstgui-ui-description>text<!-- b --><![CDATA[<x>]]>"
	     "<template name=\"view\" class=\"CView\" title=\"Go\"/></vstgui-ui-description><!-- c -->",
	     "Go"},
	    {"declared prefixes", document ("Go", "", " xmlns:x=\"urn:x\"", " x:note=\"1\" xml:lang=\"en\""), "Go"},
	    {"256 elements deep", nested (256), "deep"},

	    {"another encoding declared", document ("Go", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"), nullptr},
	    {"UTF-16", utf16 (document ("Go")), nullptr},
	    {"broken UTF-8", document ("\xC3\x28"), nullptr},
	    {"overlong UTF-8", document ("\xC0\xAF"), nullptr},
	    {"a surrogate in UTF-8", document ("\xED\xA0\x80"), nullptr},
	    {"a control character", document ("\x01"), nullptr},
	    {"a NUL byte", document (std::string ("a\0b", 3)), nullptr},
	    {"a reference to NUL", document ("&#0;"), nullptr},
	    {"a document type declaration", document ("Go", "<!DOCTYPE vstgui-ui-description>"), nullptr},
	    {"an entity from a document type",
	     document ("&e;", "<!DOCTYPE vstgui-ui-description [<!ENTITY e \"x\">]>"), nullptr},
	    {"an undefined entity", document ("&nope;"), nullptr},
	    {"an attribute twice", document ("Go", "", "", " title=\"Again\""), nullptr},
	    {"an undeclared prefix on an element",
	     "<vstgui-ui-description><x:colors/><template name=\"view\" class=\"CView\" title=\"Go\"/></vstgui-ui-description>",
	     nullptr},
	    {"an undeclared prefix on an attribute", document ("Go", "", "", " x:note=\"1\""), nullptr},
	    {"two colons in a name", document ("Go", "", " xmlns:a=\"urn:a\"", " a:b:c=\"1\""), nullptr},
	    {"a name starting with a digit", document ("Go", "", "", " 1note=\"1\""), nullptr},
	    {"text after the root element", document ("Go") + "x", nullptr},
	    {"a declaration not at the start", document ("Go", " <?xml version=\"1.0\"?>"), nullptr},
	    {"257 elements deep", nested (257), nullptr},
	};
	for (const auto& c : cases)
	{
		// parseText is given the text directly, and the test writes no file under this name.
		auto d = owned (new UIDescription (CResourceDescription ("unused.uidesc")));
		const bool parsed = d->parseText (c.text);
		EXPECT_EQ (parsed, c.title != nullptr) << c.what;
		auto attributes = d->getViewAttributes ("view");
		// The attribute checks run only for accepted texts; a refused text must leave no template
		// behind, and a mismatch in parse success has already been reported above.
		if (!c.title || !parsed)
		{
			EXPECT_EQ (attributes, nullptr) << c.what << ": nothing is kept of a refused text";
			continue;
		}
		ASSERT_NE (attributes, nullptr) << c.what;
		auto title = attributes->getAttributeValue ("title");
		ASSERT_NE (title, nullptr) << c.what;
		EXPECT_EQ (*title, c.title) << c.what;
	}
}

TEST (Attributes, ReadPointsNumbersAndFlags)
{
	// Attribute names are case-sensitive, as the check of "P1" at the end shows.
	UIAttributes a ({{"p1", "10, 20"},
	                 {"p2", " -1.5 ,2e1 "},
	                 {"p3", "10"},
	                 {"p4", "10, 20, 30"},
	                 {"p5", "a, b"},
	                 {"p6", "10,"},
	                 {"n1", "2.5"},
	                 {"n2", "+3"},
	                 {"n3", "1,5"},
	                 {"n4", ""},
	                 {"n5", "3px"},
	                 {"t", "true"},
	                 {"f", "false"},
	                 {"T", "True"}});
	struct PointCase
	{
		const char* name;
		bool ok;
		CPoint expected;
	} points[] = {{"p1", true, {10, 20}},  {"p2", true, {-1.5, 20}}, {"p3", false, {7, 7}},
	              {"p4", false, {7, 7}},   {"p5", false, {7, 7}},    {"p6", false, {7, 7}},
	              {"none", false, {7, 7}}};
	for (const auto& c : points)
	{
		CPoint p (7, 7);
		EXPECT_EQ (a.getPointAttribute (c.name, p), c.ok) << c.name;
		EXPECT_EQ (p, c.expected) << c.name;
	}
	struct NumberCase
	{
		const char* name;
		bool ok;
		double expected;
	} numbers[] = {{"n1", true, 2.5}, {"n2", true, 3.}, {"n3", false, 9.}, {"n4", false, 9.},
	               {"n5", false, 9.}, {"none", false, 9.}};
	for (const auto& c : numbers)
	{
		double v = 9.;
		EXPECT_EQ (a.getDoubleAttribute (c.name, v), c.ok) << c.name;
		EXPECT_EQ (v, c.expected) << c.name;
	}
	bool flag = false;
	// Only lower-case "true" and "false" are read as flags.
	EXPECT_TRUE (a.getBooleanAttribute ("t", flag) && flag);
	EXPECT_TRUE (a.getBooleanAttribute ("f", flag) && !flag);
	flag = true;
	// "True" is refused, and flag keeps the true it held before the call.
	EXPECT_FALSE (a.getBooleanAttribute ("T", flag));
	EXPECT_TRUE (flag);
	EXPECT_TRUE (a.hasAttribute ("t"));
	EXPECT_FALSE (a.hasAttribute ("uidesc-label"));
	ASSERT_NE (a.getAttributeValue ("p1"), nullptr);
	EXPECT_EQ (*a.getAttributeValue ("p1"), "10, 20");
	EXPECT_EQ (a.getAttributeValue ("P1"), nullptr);
}

// The resource folder sits beside the module's parent folder: for "/a/b/plugin.so", the file and
// "b" are dropped and "Resources/" is appended, giving "/a/Resources/". With no grandparent
// folder, as in "/plugin.so", the result is the relative "Resources/". On Windows, forward slashes
// already in the path are kept, and only the appended part uses a backslash.
TEST (Resources, FolderBesideTheModulesFolder)
{
	// Joined with the platform's separator: in a "\\?\" path Windows takes "/" as part of a name.
	const std::pair<const char*, const char*> cases[] = {
#if defined(_WIN32)
	    {"C:\\VST3\\T.vst3\\Contents\\x86_64-win\\T.vst3", "C:\\VST3\\T.vst3\\Contents\\Resources\\"},
	    {"\\\\?\\C:\\VST3\\T.vst3\\Contents\\x86_64-win\\T.vst3", "\\\\?\\C:\\VST3\\T.vst3\\Contents\\Resources\\"},
	    {"C:/VST3/T.vst3/Contents/x86_64-win/T.vst3", "C:/VST3/T.vst3/Contents/Resources\\"},
	    {"C:\\plugin.vst3", "Resources\\"},
#else
	    {"/opt/vst3/Tessel.vst3/Contents/x86_64-linux/Tessel.so", "/opt/vst3/Tessel.vst3/Contents/Resources/"},
	    {"/a/b/plugin.so", "/a/Resources/"},
	    {"/plugin.so", "Resources/"},
#endif
	};
	for (const auto& c : cases)
		EXPECT_EQ (resourcePathForModule (c.first), c.second) << c.first;

#if defined(_WIN32)
	// setResourcePath appends a trailing separator. resolveResourcePath joins relative names onto
	// the folder, turning "/" into "\\" on Windows, and returns absolute paths unchanged; a
	// drive-relative name such as "C:editor.uidesc" is joined as if it were relative.
	setResourcePath ("\\\\?\\C:\\some\\folder");
	EXPECT_EQ (getResourcePath (), "\\\\?\\C:\\some\\folder\\");
	EXPECT_EQ (resolveResourcePath ("editor.uidesc"), "\\\\?\\C:\\some\\folder\\editor.uidesc");
	EXPECT_EQ (resolveResourcePath ("images/logo.png"), "\\\\?\\C:\\some\\folder\\images\\logo.png");
	EXPECT_EQ (resolveResourcePath ("C:\\abs\\editor.uidesc"), "C:\\abs\\editor.uidesc");
	EXPECT_EQ (resolveResourcePath ("C:/abs/editor.uidesc"), "C:/abs/editor.uidesc");
	EXPECT_EQ (resolveResourcePath ("C:editor.uidesc"), "\\\\?\\C:\\some\\folder\\C:editor.uidesc")
	    << "relative to a drive";
#else
	setResourcePath ("/some/folder");
	EXPECT_EQ (getResourcePath (), "/some/folder/");
	EXPECT_EQ (resolveResourcePath ("editor.uidesc"), "/some/folder/editor.uidesc");
#endif
	// A rooted POSIX path is returned unchanged on both platforms.
	EXPECT_EQ (resolveResourcePath ("/abs/editor.uidesc"), "/abs/editor.uidesc");
	// The resource path is process-wide state, so it is cleared here to keep later tests from
	// resolving against "/some/folder".
	setResourcePath ("");
}

#if defined(_WIN32)
// A host that loads the module by a "\\?\" path: the description and its images are read
// from the Resources folder beside the module's folder all the same.
TEST (Resources, ReadThroughAnExtendedLengthModulePath)
{
	TestHelpers::TempResources temp;
	// Lays out a bundle in which the module sits in Contents/x86_64-win and the resources sit in
	// Contents/Resources.
	std::filesystem::create_directories (std::filesystem::u8path (temp.path ("T.vst3/Contents/Resources")));
	temp.write ("T.vst3/Contents/Resources/editor.uidesc", kSmallDescription);
	temp.writeStrip ("T.vst3/Contents/Resources/strip.png", 8, 4, {kRedCColor, kGreenCColor, kBlueCColor});
	// make_preferred turns every "/" into "\\" before the "\\?\" prefix is added, because a path
	// with that prefix treats "/" as part of a name.
	const std::string module =
	    "\\\\?\\" + std::filesystem::u8path (temp.path ("T.vst3/Contents/x86_64-win/T.vst3")).make_preferred ().u8string ();
	// Guards the precondition: any "/" left in the path would make the resolved resource paths
	// wrong.
	ASSERT_EQ (module.find ('/'), std::string::npos);

	setResourcePath (resourcePathForModule (module));
	auto description = owned (new UIDescription (CResourceDescription ("editor.uidesc")));
	ASSERT_TRUE (description->parse ()) << getResourcePath ();
	CBitmap* strip = description->getBitmap ("strip");
	ASSERT_NE (strip, nullptr);
	// A height of 12 confirms that the strip file was found and decoded, not merely declared.
	EXPECT_EQ (strip->getHeight (), 12.);
}
#endif

} // namespace
