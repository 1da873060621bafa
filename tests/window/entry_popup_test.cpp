// Where the entry pop-up goes, how wide it wraps and what it says, without
// a display.
#include "EntryPopup.h"

#include <gtest/gtest.h>

namespace {

TEST(EntryPopupPlace, StaysInsideTheDisplaysClientArea)
{
    const wxRect area(0, 30, 1280, 994);  // a panel of 30 pixels on top
    const struct {
        wxSize size;
        wxPoint anchor;
        wxRect placed;
    } cases[] = {
        {{300, 100}, {100, 200}, {100, 200, 300, 100}},   // fits where asked
        {{300, 100}, {1200, 200}, {980, 200, 300, 100}},  // moved left
        {{300, 100}, {100, 1000}, {100, 924, 300, 100}},  // moved up
        {{300, 100}, {-50, 0}, {0, 30, 300, 100}},        // moved right and down
        {{2000, 2000}, {500, 500}, {0, 30, 1280, 994}},   // cut to the area
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlaceInside(c.size, c.anchor, area), c.placed) << c.anchor.x << "," << c.anchor.y;
}

TEST(EntryPopupPlace, WrapsAtTwoFifthsOfTheAreaWithinLimits)
{
    EXPECT_EQ(EntryWrapWidth(wxRect(0, 0, 1280, 1024)), 512);
    EXPECT_EQ(EntryWrapWidth(wxRect(0, 0, 400, 300)), 240);  // never narrower than 240
    EXPECT_EQ(EntryWrapWidth(wxRect(0, 0, 200, 300)), 200 - 2 * EntryPopup::kMargin);
}

TEST(EntryPopupText, TranslationThenFurtherFieldsThenTheCut)
{
    DictionaryModel::Entry e;
    e.headword = "dog";
    e.translation = "pes";
    EXPECT_EQ(EntryBody(e), "pes");
    e.notes = "noun\tanimal";
    EXPECT_EQ(EntryBody(e), "pes\nnoun\nanimal");
    e.translation = "";
    EXPECT_EQ(EntryBody(e), "noun\nanimal");
    e.cut = true;
    EXPECT_EQ(EntryBody(e), wxString::FromUTF8("noun\nanimal \xE2\x80\xA6"));
}

}  // namespace
