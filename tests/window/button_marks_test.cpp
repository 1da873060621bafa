// The dictionary buttons' marks driven by real key events: after each
// search, the buttons of the dictionaries with a headword beginning with
// the typed word carry the mark, drawn at both scales and told in the
// tooltip.
#include "QuilloPanel.h"

#include "QuilloBitmap.h"
#include "QuilloTextCtrl.h"
#include "folder_panel.h"
#include "gui_test.h"
#include "modal_boxes.h"
#include "test_files.h"
#include "viewer_folder.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

namespace {

wxColour PixelAt(const wxBitmap &bitmap, const wxPoint &at)
{
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(at.x, at.y), image.GetGreen(at.x, at.y), image.GetBlue(at.x, at.y));
}

class ButtonMarksTest : public FolderPanelTest {
protected:
    void SetUp() override
    {
        WritePanelPictures();
        WriteFolderDictionary("fruit", "t", {"apple\tx", "banana\tx", "cherry\tx"});
        WriteFolderDictionary("pies", "t", {"apricot\tx", "cherry pie\tx"});
        WriteFolderDictionary("misc", "t", {"blue\tx", "cat\tx"});
        WritePng("data/fruit.png", 20, 20, wxColour(0, 0, 200));  // the others show initials
        WriteFile("Quillo.ini", "[Dictionaries]\n"
                                "Fruit=fruit,t,20,0\n"
                                "Pies=pies,t,20,0\n"
                                "Misc=misc,t,20,0\n"
                                "Gone=gone,t,20,0\n");
        OpenPanel(4, "Quillo - v.0.2");
    }
    // Whether the button's shown look, and its look at scale 2, have the
    // mark's colour where the mark is drawn.
    static bool MarkDrawn(QuilloBitmap *button)
    {
        const wxBitmap shown = button->GetBitmap();
        const wxBitmap twice = button->ComposeLook(button->state, 2.0);
        const bool one = PixelAt(shown, QuilloBitmap::MarkCentre(shown.GetSize())) == QuilloBitmap::kMarkColour;
        const bool two = PixelAt(twice, QuilloBitmap::MarkCentre(twice.GetSize())) == QuilloBitmap::kMarkColour;
        EXPECT_EQ(one, two) << "the looks at scale 1 and 2 disagree";
        return one && two;
    }

};

TEST_F(ButtonMarksTest, EachSearchMarksTheDictionariesThatHaveTheWord)
{
    EXPECT_EQ(Marks(), "0000");  // an empty box marks nothing
    const struct {
        const char *keys;
        const char *text;
        const char *marks;
    } steps[] = {
        {"a", "a", "1100"},   {"p", "ap", "1100"},   {"r", "apr", "0100"}, {"x", "aprx", "0000"},
    };
    for (const auto &s : steps) {
        Type(s.keys, s.text);
        EXPECT_EQ(Marks(), s.marks) << s.text;
    }
    for (int i = 0; i < 4; i++)
        sim.Char(WXK_BACK);
    ASSERT_TRUE(PumpUntil([&] { return panel->searchBox->GetValue().empty(); }));
    EXPECT_EQ(Marks(), "0000");
    // A space at the end is trimmed, as for the grid's lookup; the word
    // after it counts.
    Type("cherry ", "cherry ");
    EXPECT_EQ(Marks(), "1100");
    Type("p", "cherry p");
    EXPECT_EQ(Marks(), "0100");  // "cherry pie" only
    for (int i = 0; i < 8; i++)
        sim.Char(WXK_BACK);
    Type("c", "c");
    EXPECT_EQ(Marks(), "1110");
}

TEST_F(ButtonMarksTest, FullTextHitsKeepTheMarksOfTheWord)
{
    // The top row is then a hit's ("cherry", the only hit), not the word's
    // place in the dictionary shown.
    sim.Char('f', wxMOD_CONTROL);
    Type("c", "c");
    EXPECT_EQ(Marks(), "1110");
    Type("h", "ch");
    EXPECT_EQ(Marks(), "1100");
    Type("x", "chx");
    EXPECT_EQ(Marks(), "0000");
}

TEST_F(ButtonMarksTest, TheMarkIsDrawnAndToldOnPicturesAndInitials)
{
    Type("b", "b");
    ASSERT_EQ(Marks(), "1010");
    QuilloBitmap **buttons = panel->dictionaryButtons;
    EXPECT_TRUE(MarkDrawn(buttons[0]));   // the current dictionary's own picture
    EXPECT_FALSE(MarkDrawn(buttons[1]));
    EXPECT_TRUE(MarkDrawn(buttons[2]));   // initials, off look
    EXPECT_FALSE(MarkDrawn(buttons[3]));
    EXPECT_NE(buttons[0]->GetToolTipText().Find("has the word"), wxNOT_FOUND);
    EXPECT_EQ(buttons[1]->GetToolTipText().Find("has the word"), wxNOT_FOUND);
    EXPECT_NE(buttons[2]->GetToolTipText().Find(DictionaryBar::kSwitchHint), wxNOT_FOUND);

    // The mark stays through a switch of dictionary, which lights another
    // button and searches again.
    panel->HandleCommand(QuilloPanel::kFirstDictionaryId + 2);
    EXPECT_EQ(Marks(), "1010");
    EXPECT_TRUE(buttons[2]->state);
    // The dictionary shown answers from the table; only the others keep an
    // index of their own for the marks.
    EXPECT_EQ(panel->Bar().Probe(2), nullptr);
    EXPECT_NE(panel->Bar().Probe(0), nullptr);
    EXPECT_TRUE(MarkDrawn(buttons[0]));
    EXPECT_TRUE(MarkDrawn(buttons[2]));

    sim.Char(WXK_BACK);
    ASSERT_TRUE(PumpUntil([&] { return panel->searchBox->GetValue().empty(); }));
    EXPECT_FALSE(MarkDrawn(buttons[0]));
    EXPECT_FALSE(MarkDrawn(buttons[2]));
    EXPECT_EQ(buttons[0]->GetToolTipText().Find("has the word"), wxNOT_FOUND);
}

} // namespace
