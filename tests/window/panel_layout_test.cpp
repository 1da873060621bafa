// The panel's layout arithmetic, without a window.
#include "PanelLayout.h"

#include <gtest/gtest.h>

TEST(PanelLayout, LogoLabelBoxAndGrid)
{
    PanelLayoutInput in;
    in.client = wxSize(400, 300);
    in.logo = wxSize(60, 40);
    in.searchLabel = wxSize(45, 13);
    in.searchBox = wxSize(80, 21);
    in.nameLabel = wxSize(40, 13);
    const PanelLayout out = ComputePanelLayout(in);
    EXPECT_EQ(*out.logo, wxRect(340, 0, 60, 40));
    EXPECT_EQ(*out.searchLabel, wxRect(5, 13, 45, 13));
    EXPECT_EQ(*out.searchBox, wxRect(55, 9, 280, 21));
    EXPECT_EQ(*out.grid, wxRect(5, 45, 390, 220));
    EXPECT_EQ(*out.nameLabel, wxRect(5, 278, 40, 13));  // centred in the bottom 30-pixel strip
}

TEST(PanelLayout, TheScanToggleStandsLeftOfTheFullTextToggle)
{
    PanelLayoutInput in;
    in.client = wxSize(400, 300);
    in.searchLabel = wxSize(45, 13);
    in.searchBox = wxSize(80, 21);
    in.fullTextToggle = wxSize(24, 25);
    in.scanToggle = wxSize(30, 25);
    const PanelLayout out = ComputePanelLayout(in);
    EXPECT_EQ(*out.fullTextToggle, wxRect(371, 2, 24, 25));
    EXPECT_EQ(*out.scanToggle, wxRect(336, 2, 30, 25));
    EXPECT_EQ(*out.searchBox, wxRect(55, 4, 276, 21));
}

TEST(PanelLayout, TheFullTextToggleStandsBetweenTheBoxAndTheLogo)
{
    PanelLayoutInput in;
    in.client = wxSize(400, 300);
    in.searchLabel = wxSize(45, 13);
    in.searchBox = wxSize(80, 21);
    in.fullTextToggle = wxSize(24, 25);
    PanelLayout out = ComputePanelLayout(in);
    EXPECT_EQ(*out.fullTextToggle, wxRect(371, 2, 24, 25));  // at the right margin
    EXPECT_EQ(*out.searchBox, wxRect(55, 4, 311, 21));       // 5 pixels left of it

    in.logo = wxSize(60, 40);
    out = ComputePanelLayout(in);
    EXPECT_EQ(*out.fullTextToggle, wxRect(311, 7, 24, 25));  // 5 pixels left of the logo
    EXPECT_EQ(*out.searchBox, wxRect(55, 9, 251, 21));
    EXPECT_EQ(*out.grid, wxRect(5, 45, 390, 220));

    // A window too narrow for the box leaves it no width, not a negative one.
    in.client = wxSize(120, 300);
    EXPECT_EQ(ComputePanelLayout(in).searchBox->width, 0);
    // One too low for its bars leaves the grid and its scroll bar room enough
    // (it runs on under the bottom strip), not a height GTK refuses.
    for (int height : {140, 100, 40}) {
        in.client = wxSize(400, height);
        EXPECT_EQ(ComputePanelLayout(in).grid->height, 60) << height;
    }
}

TEST(PanelLayout, WithoutLogoTheBarIs30AndTheBoxReachesTheRightMargin)
{
    PanelLayoutInput in;
    in.client = wxSize(400, 300);
    in.searchLabel = wxSize(45, 13);
    in.searchBox = wxSize(80, 21);
    const PanelLayout out = ComputePanelLayout(in);
    EXPECT_FALSE(out.logo);
    EXPECT_FALSE(out.nameLabel);
    EXPECT_EQ(*out.searchLabel, wxRect(5, 8, 45, 13));
    EXPECT_EQ(*out.searchBox, wxRect(55, 4, 340, 21));
    EXPECT_EQ(*out.grid, wxRect(5, 35, 390, 230));
}

TEST(PanelLayout, DictionaryButtonsStandInSlotsEndingAtTheRightEdge)
{
    PanelLayoutInput in;
    in.client = wxSize(400, 300);
    in.buttons = {wxSize(24, 24), wxSize(24, 24), wxSize(24, 24)};
    in.dictionaryCount = 3;
    PanelLayout out = ComputePanelLayout(in);
    ASSERT_EQ(out.buttons.size(), 3u);
    EXPECT_EQ(out.buttons[0], wxRect(313, 270, 24, 24));
    EXPECT_EQ(out.buttons[1], wxRect(343, 270, 24, 24));
    EXPECT_EQ(out.buttons[2], wxRect(373, 270, 24, 24));

    // The name label stops 5 pixels short of the first button's slot.
    in.nameLabel = wxSize(400, 13);
    EXPECT_EQ(*ComputePanelLayout(in).nameLabel, wxRect(5, 278, 300, 13));
    in.nameLabel = wxSize(120, 13);
    EXPECT_EQ(*ComputePanelLayout(in).nameLabel, wxRect(5, 278, 120, 13));

    // A missing button ends the row; the slots still count every dictionary.
    in.buttons = {wxSize(30, 30)};
    out = ComputePanelLayout(in);
    ASSERT_EQ(out.buttons.size(), 1u);
    EXPECT_EQ(out.buttons[0], wxRect(310, 270, 30, 30));
}

TEST(PanelLayout, ColumnDragsTooCloseToAnEdgeChangeNothing)
{
    // Panel 400 wide: grid 390, so x must lie strictly between 10 and 360.
    const struct {
        int x;
        std::optional<int> width;
    } cases[] = {{150, 150}, {11, 11}, {359, 359}, {10, std::nullopt}, {360, std::nullopt},
                 {-5, std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(DraggedFirstColumnWidth(400, c.x), c.width) << "x = " << c.x;
    EXPECT_EQ(SecondColumnWidth(390, 150), 220);
    EXPECT_EQ(SecondColumnWidth(140, 300), 0);  // a window narrower than the first column
}
