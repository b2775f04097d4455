// The editor's sub-controllers: one per container that names one, the LinkTextButtons they build
// from the description's attributes, and those buttons' colours under the mouse.
#include "ControllerFixture.h"

#include "controller/LinkTextButton.h"
#include "controller/QuorvantaTesselUIMessageController.h"

using namespace ControllerTest;
using namespace Steinberg::Vst;
using namespace VSTGUI;

namespace {

// The root holds one LinkTextButton outside any scope, then container A and container B. A's
// children by index are: 0 plain, 1 full, 2 lower-case class, 3 class with a trailing blank, 4 odd
// words, 5 untitled, 6 a nested naming container, 7 a label tagged 1015.
const char* kDescription = R"(<vstgui-ui-description version="1">
  <colors><color name="Link" rgba="#0000ffff"/><color name="Hover" rgba="#ff0000ff"/></colors>
  <fonts><font name="Small" font-name="DejaVu Sans" size="11"/></fonts>
  <gradients><gradient name="Shade"><color-stop rgba="#000000ff" start="0"/><color-stop rgba="#ffffffff" start="1"/></gradient></gradients>
  <control-tags><control-tag name="Generate" tag="1000"/></control-tags>
  <template name="view" class="CViewContainer" size="300, 200">
    <view class="LinkTextButton" title="outside" origin="0, 150" size="50, 20"/>
    <view class="CViewContainer" sub-controller="A" origin="0, 0" size="300, 100">
      <view class="LinkTextButton" title="plain"/>
      <view class="LinkTextButton" title="full" origin="10, 20" size="100, 30" control-tag="Generate"
            text-color="Link" text-color-highlighted="Hover" font="Small" text-alignment="left"
            kick-style="false" frame-width="2.5" gradient="Shade" gradient-highlighted="Shade" wants-focus="true"/>
      <view class="linktextbutton" title="case"/>
      <view class="LinkTextButton " title="blank"/>
      <view class="LinkTextButton" title="odd" text-alignment="Right" kick-style="True" frame-width="wide"
            control-tag="NoSuchTag" text-color="NoSuchColour" font="NoSuchFont" gradient="NoSuchGradient"
            wants-focus="yes"/>
      <view class="LinkTextButton" text-alignment="right" text-color="#00ff00" kick-style="true"/>
      <view class="CViewContainer" sub-controller="Nested" origin="200, 0" size="10, 10"/>
      <view class="CTextLabel" control-tag="1015" title="?" origin="200, 50" size="50, 20"/>
    </view>
    <view class="CViewContainer" sub-controller="B" origin="0, 100" size="300, 100"/>
  </template>
</vstgui-ui-description>)";

using MessageController = QuorvantaTesselUIMessageController<QuorvantaTesselController>;

class SubControllers : public testing::Test
{
protected:
	// The description must be written before the editor opens, since OpenEditor loads
	// editor.uidesc from the temporary resources.
	SubControllers ()
	{
		resources.write ("editor.uidesc", kDescription);
		editor = std::make_unique<OpenEditor> (host.controller);
	}

	// Follows child indices from the root. A missing index or a view that is not a container ends
	// the walk with nullptr, not a crash.
	CView* at (std::initializer_list<uint32_t> path) const
	{
		CView* view = editor->root;
		for (uint32_t i : path)
			view = view && view->asViewContainer () ? view->asViewContainer ()->getView (i) : nullptr;
		return view;
	}
	// Indices count among the children of container A.
	LinkTextButton* link (uint32_t index) const { return dynamic_cast<LinkTextButton*> (at ({1, index})); }

	TestHelpers::TempResources resources;
	ControllerHost host;
	std::unique_ptr<OpenEditor> editor;
};

// Containers A and B each own a distinct controller. The container nested in A's scope gets none.
TEST_F (SubControllers, OnePerNamingContainerOutsideAnyOther)
{
	auto a = dynamic_cast<MessageController*> (at ({1})->getOwnedController ());
	auto b = dynamic_cast<MessageController*> (at ({2})->getOwnedController ());
	ASSERT_NE (a, nullptr);
	ASSERT_NE (b, nullptr);
	EXPECT_NE (a, b);
	EXPECT_EQ (at ({1, 6})->getOwnedController (), nullptr) << "nested in A's scope: none";
	// Every view of the scope reaches the registry, whatever its class.
	EXPECT_EQ (dynamic_cast<CTextLabel*> (at ({1, 7}))->getText ().getString (), "1.0.2");
	EXPECT_EQ (link (1)->getListener (), a);
}

// Outside every scope the class name makes no LinkTextButton, and inside one it must match
// exactly.
TEST_F (SubControllers, OnlyTheExactClassNameInsideAScopeMakesALinkTextButton)
{
	EXPECT_EQ (dynamic_cast<LinkTextButton*> (at ({0})), nullptr) << "outside every scope";
	EXPECT_NE (link (0), nullptr);
	EXPECT_EQ (link (2), nullptr) << "letter case";
	EXPECT_EQ (link (3), nullptr) << "trailing blank";
}

// With no attributes: empty rectangle, tag -1, kick style, centred text, frame width 1, black
// colours, and no font, gradients or focus.
TEST_F (SubControllers, LinkTextButtonDefaults)
{
	auto plain = link (0);
	ASSERT_NE (plain, nullptr);
	EXPECT_EQ (plain->getViewSize (), CRect (0, 0, 0, 0));
	EXPECT_EQ (plain->getTag (), -1);
	EXPECT_EQ (plain->getTitle ().getString (), "plain");
	EXPECT_EQ (plain->getStyle (), CTextButton::kKickStyle);
	EXPECT_EQ (plain->getTextAlignment (), kCenterText);
	EXPECT_EQ (plain->getFrameWidth (), 1.);
	EXPECT_EQ (plain->getTextColor (), kBlackCColor);
	EXPECT_EQ (plain->getTextColorHighlighted (), kBlackCColor);
	EXPECT_EQ (plain->linkColor, kBlackCColor);
	EXPECT_EQ (plain->hoverColor, kBlackCColor);
	EXPECT_EQ (plain->getFont (), nullptr);
	EXPECT_EQ (plain->getGradient (), nullptr);
	EXPECT_EQ (plain->getGradientHighlighted (), nullptr);
	EXPECT_FALSE (plain->wantsFocus ());

	// Words other than the exact ones, and names nothing resolves, take the defaults' side.
	auto odd = link (4);
	ASSERT_NE (odd, nullptr);
	EXPECT_EQ (odd->getTextAlignment (), kCenterText);
	EXPECT_EQ (odd->getStyle (), CTextButton::kOnOffStyle);
	EXPECT_EQ (odd->getFrameWidth (), 1.);
	EXPECT_EQ (odd->getTag (), -1);
	EXPECT_EQ (odd->getTextColor (), kBlackCColor);
	EXPECT_EQ (odd->getFont (), nullptr);
	EXPECT_EQ (odd->getGradient (), nullptr);
	EXPECT_FALSE (odd->wantsFocus ());
	EXPECT_EQ (odd->getTitle ().getString (), "odd");

	// A literal "#00ff00" is read as a colour where no named colour matches.
	auto untitled = link (5);
	ASSERT_NE (untitled, nullptr);
	EXPECT_EQ (untitled->getTitle ().getString (), "");
	EXPECT_EQ (untitled->getTextAlignment (), kRightText);
	EXPECT_EQ (untitled->getStyle (), CTextButton::kKickStyle);
	EXPECT_EQ (untitled->getTextColor (), CColor (0, 255, 0));
}

TEST_F (SubControllers, LinkTextButtonAttributes)
{
	auto full = link (1);
	ASSERT_NE (full, nullptr);
	EXPECT_EQ (full->getViewSize (), CRect (10, 20, 110, 50));
	EXPECT_EQ (full->getTag (), 1000);
	EXPECT_EQ (full->getStyle (), CTextButton::kOnOffStyle);
	EXPECT_EQ (full->getTextAlignment (), kLeftText);
	EXPECT_EQ (full->getFrameWidth (), 2.5);
	EXPECT_EQ (full->getTextColor (), CColor (0, 0, 255));
	EXPECT_EQ (full->getTextColorHighlighted (), CColor (255, 0, 0));
	EXPECT_EQ (full->linkColor, CColor (0, 0, 255));
	EXPECT_EQ (full->hoverColor, CColor (255, 0, 0));
	ASSERT_NE (full->getFont (), nullptr);
	EXPECT_EQ (full->getFont ()->getName ().getString (), "DejaVu Sans");
	EXPECT_EQ (full->getFont ()->getSize (), 11.);
	EXPECT_NE (full->getGradient (), nullptr);
	EXPECT_NE (full->getGradientHighlighted (), nullptr);
	EXPECT_TRUE (full->wantsFocus ());
}

// Moving to (50, 30) or (60, 35), inside full's rectangle from (10, 20) to (110, 50), shows the
// hover colour. Moving to (250, 90) is outside it and restores the link colour.
TEST_F (SubControllers, LinkTextButtonChangesColourUnderTheMouse)
{
	auto full = link (1);
	ASSERT_NE (full, nullptr);
	// Tagged as the Generate button, which shows only while connected.
	host.send ("ServerStatusChanged", "Status", 3);
	editor->frame.move (50, 30);
	EXPECT_EQ (full->getTextColor (), CColor (255, 0, 0));
	editor->frame.move (250, 90);
	EXPECT_EQ (full->getTextColor (), CColor (0, 0, 255));
	editor->frame.move (60, 35);
	EXPECT_EQ (full->getTextColor (), CColor (255, 0, 0));
}

} // namespace
