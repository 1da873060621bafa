// The lemmas the name label offers for a word typed that is no headword, by
// real keys: the offers shown, Tab taking the first and Tab again the next,
// and the buttons marking the dictionaries that have a lemma.
#include "QuilloPanel.h"

#include "BigGridTable.h"
#include "NoMatchCue.h"
#include "QuilloBitmap.h"
#include "QuilloTextCtrl.h"
#include "ScanPopup.h"
#include "WordOffers.h"
#include "folder_panel.h"
#include "gui_test.h"
#include "modal_boxes.h"
#include "test_descriptor.h"
#include "test_dictionary.h"
#include "test_files.h"
#include "viewer_folder.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

namespace {

class WordOffersTest : public FolderPanelTest {
protected:
    void SetUp() override
    {
        WritePanelPictures();
        WriteFolderDictionary("verbs", "t", {"go\tjit", "walk\tchodit", "wend\tubirat se"});
        // The forms the dictionary lists, as dictbuild keeps them beside it.
        WriteFile("data/verbs.forms", "went\tgo\twend\nwalked\twalk\n");
        WriteFolderDictionary("more", "t", {"go on\tpokracovat"});
        WriteFolderDictionary("misc", "t", {"apple\tjablko"});
        WriteFile("Quillo.ini", "[Dictionaries]\nVerbs=verbs,t,20,0\nMore=more,t,20,0\nMisc=misc,t,20,0\n");
        OpenPanel(3, "Quillo");
    }
};

TEST_F(WordOffersTest, AFormOffersItsLemmasAndTabTakesOneAfterAnother)
{
    const wxString offered = wxString::FromUTF8("went \xE2\x86\x92 go, wend");
    Type("went", "went");
    // The forms are read on a thread of their own: a key after they are in
    // offers them.
    for (int i = 0; i < 50 && panel->nameLabel->GetLabel() != offered; i++) {
        sim.Char(WXK_BACK);
        ASSERT_TRUE(PumpUntil([&] { return panel->searchBox->GetValue() == "wen"; }));
        Type("t", "went");
    }
    ASSERT_EQ(panel->nameLabel->GetLabel(), offered);
    EXPECT_EQ(panel->Offers().Offers(), (std::vector<wxString>{"go", "wend"}));
    // No headword begins with the form: the box says so as before, and the
    // buttons mark the dictionaries that have a lemma.
    EXPECT_TRUE(panel->Cue().Shown());
    EXPECT_EQ(Marks(), "110");

    sim.Char(WXK_TAB);
    ASSERT_TRUE(PumpUntil([&] { return panel->searchBox->GetValue() == "go"; }));
    EXPECT_EQ(panel->topRow, 0);
    EXPECT_EQ(panel->nameLabel->GetLabel(), offered);
    EXPECT_EQ(wxWindow::FindFocus(), panel->searchBox);
    sim.Char(WXK_TAB);
    ASSERT_TRUE(PumpUntil([&] { return panel->searchBox->GetValue() == "wend"; }));
    EXPECT_EQ(panel->topRow, 2);
    EXPECT_EQ(panel->nameLabel->GetLabel(), offered);

    // A key of its own: the offers go and the name is back.
    sim.Char(WXK_BACK);
    ASSERT_TRUE(PumpUntil([&] { return panel->searchBox->GetValue() == "wen"; }));
    EXPECT_EQ(panel->nameLabel->GetLabel(), "Verbs");
    EXPECT_FALSE(panel->Offers().Offered());
    EXPECT_EQ(Marks(), "100");
}

TEST_F(WordOffersTest, AHeadwordOffersNothing)
{
    // "walk" is a headword: its own entry, no lemma; "walked" is a form of it.
    Type("walked", "walked");
    for (int i = 0; i < 50 && !panel->Offers().Offered(); i++) {
        sim.Char(WXK_BACK);
        ASSERT_TRUE(PumpUntil([&] { return panel->searchBox->GetValue() == "walke"; }));
        Type("d", "walked");
    }
    EXPECT_EQ(panel->nameLabel->GetLabel(), wxString::FromUTF8("walked \xE2\x86\x92 walk"));
    for (int i = 0; i < 2; i++)
        sim.Char(WXK_BACK);
    ASSERT_TRUE(PumpUntil([&] { return panel->searchBox->GetValue() == "walk"; }));
    EXPECT_FALSE(panel->Offers().Offered());
    EXPECT_EQ(panel->nameLabel->GetLabel(), "Verbs");
}

TEST_F(WordOffersTest, AMisspeltWordOffersTheHeadwordsNearIt)
{
    Type("wakl", "wakl");
    // Found on a thread of its own after the keystroke.
    ASSERT_TRUE(PumpUntil([&] { return panel->nameLabel->GetLabel() == "walk"; })) << panel->nameLabel->GetLabel();
    EXPECT_TRUE(panel->Cue().Shown());
    sim.Char(WXK_TAB);
    ASSERT_TRUE(PumpUntil([&] { return panel->searchBox->GetValue() == "walk"; }));
    EXPECT_EQ(panel->topRow, 1);
    EXPECT_FALSE(panel->Cue().Shown());
    // The next key cancels a search still running; a word some headword
    // begins with looks for none.
    sim.Char(WXK_BACK);
    ASSERT_TRUE(PumpUntil([&] { return panel->searchBox->GetValue() == "wal"; }));
    PumpEvents(200);
    EXPECT_FALSE(panel->Offers().Offered());
    EXPECT_EQ(panel->nameLabel->GetLabel(), "Verbs");
}

// The pop-up for a word selected elsewhere answers as the box does: a
// form with its lemma's entry, a misspelt word with the headwords near it.
TEST_F(WordOffersTest, TheScanPopupAnswersWithTheLemmaOrTheHeadwordsNear)
{
    ASSERT_TRUE(PumpUntil([&] { return panel->Offers().Ready(); }));
    const struct {
        const char *word, *headword, *lemmas;
        std::vector<wxString> near;
    } cases[] = {
        {"went", "go", "went \xE2\x86\x92 go, wend", {}},
        {"walk", "walk", "", {}},
        {"wakl", "", "", {"walk"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        const ScanAnswer answer = AnswerFor(panel->Bar(), *panel->table, &panel->Offers(), c.word);
        EXPECT_EQ(answer.found, *c.headword != '\0');
        if (answer.found) {
            EXPECT_EQ(answer.entry.headword, c.headword);
        }
        EXPECT_EQ(answer.lemmas, wxString::FromUTF8(c.lemmas));
        EXPECT_EQ(answer.near, c.near);
    }
}

// A dictionary shown without its button being pressed (the table opened
// alone) is the one the offers and the pop-up come from, not the one the
// buttons last switched to.
TEST_F(WordOffersTest, TheOffersFollowTheDictionaryShownHoweverItWasOpened)
{
    WriteFolderDictionary("fruit", "t", {"banana\tbanan", "cherry\ttresen"});
    DictionaryDescriptor fruit;
    fruit.basePath = "./data/fruit";
    fruit.collationPath = "./lang/lang.t";
    fruit.name = "Fruit";
    ASSERT_TRUE(panel->table->OpenDictionary(fruit));

    const ScanAnswer answer = AnswerFor(panel->Bar(), *panel->table, &panel->Offers(), "chery");
    EXPECT_FALSE(answer.found);
    EXPECT_EQ(answer.near, std::vector<wxString>{"cherry"});

    Type("chery", "chery");
    ASSERT_TRUE(PumpUntil([&] { return panel->nameLabel->GetLabel() == "cherry"; })) << panel->nameLabel->GetLabel();
    sim.Char(WXK_TAB);
    ASSERT_TRUE(PumpUntil([&] { return panel->searchBox->GetValue() == "cherry"; }));
    EXPECT_EQ(panel->topRow, 1);
}

// The demo's layout of an 8-bit dictionary: kept in Windows-1250, shown as
// ISO-8859-2 through the recode file that Quillo.ini selects.
class RecodedOffersTest : public FolderPanelTest {
protected:
    void SetUp() override
    {
        WritePanelPictures();
        WriteDictionary("data/cs", "lang/lang.cs", AsciiTable() + "\x9a\t100\n\x9e\t101\n",
                        {"\x9akola\tschool", "\x9e" "ena\twoman", "\x9eivot\tlife"});
        WriteFile("data/cs.forms", "zeny\t\xc5\xbe" "ena\n");  // a form of "žena"
        // Š š Ť ť Ž ž in Windows-1250, then in ISO-8859-2.
        WriteFile("lang/cp1250.rec", "\x8a\x9a\x8d\x9d\x8e\x9e\n\xa9\xb9\xab\xbb\xae\xbe\n");
        WriteFile("Quillo.ini", "[Dictionaries]\nCzech=cs,cs,20,0\n[Recode]\nUNX=cp1250\n"
                                "[Settings]\nENCODING=ISO-8859-2\n");
        OpenPanel(1, "Quillo");
    }
};

TEST_F(RecodedOffersTest, TheOffersAreTheHeadwordsAsTheGridShowsThem)
{
    const wxString zena = wxString::FromUTF8("\xc5\xbe" "ena");
    ASSERT_EQ(panel->table->GetValue(1, 0), zena);
    // "ž" folds to "z" once the pairs show it: "zena" is "žena", accents aside.
    Type("zena", "zena");
    ASSERT_TRUE(PumpUntil([&] { return panel->Offers().Offered() && panel->Offers().Ready(); }))
        << panel->nameLabel->GetLabel();
    EXPECT_EQ(panel->Offers().Offers().at(0), zena);
    // A form whose lemma is written as the grid shows it.
    sim.Char(WXK_BACK);
    Type("y", "zeny");
    EXPECT_EQ(panel->Offers().Offers(), std::vector<wxString>{zena});
    EXPECT_EQ(panel->nameLabel->GetLabel(), LemmaLabel("zeny", {zena}));
    EXPECT_EQ(Marks(), "1");
}

TEST(LemmaLabel, NamesTheFormAndItsLemmas)
{
    EXPECT_EQ(LemmaLabel("ging", {"gehen"}), wxString::FromUTF8("ging \xE2\x86\x92 gehen"));
    EXPECT_EQ(LemmaLabel("saw", {"see", "saw"}), wxString::FromUTF8("saw \xE2\x86\x92 see, saw"));
}

} // namespace
