// Damaged files under a real window: the panel comes up, shows the
// documented fallbacks, takes typing, scrolling and switching, and writes
// nothing.
#include "QuilloPanel.h"

#include "BigGridTable.h"
#include "QuilloTextCtrl.h"
#include "modal_boxes.h"
#include "test_files.h"
#include "viewer_folder.h"
#include "damaged_files.h"
#include "gui_test.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/grid.h>

#include <tuple>

namespace {

enum class Kind { Config, Recode, Index, Collation, Text, Picture };

const char *KindName(Kind k)
{
    // With no default, the compiler can warn about a kind that is missing here; the "?" covers
    // only values outside the enum.
    switch (k) {
    case Kind::Config: return "Config";
    case Kind::Recode: return "Recode";
    case Kind::Index: return "Index";
    case Kind::Collation: return "Collation";
    case Kind::Text: return "Text";
    case Kind::Picture: return "Picture";
    }
    return "?";
}

// Shared by SetUp and FileOf, so the damage starts from the same bytes that the undamaged cases
// load. Good comes first and is the dictionary loaded at the start.
const std::string kConfig =
    "[Dictionaries]\n"
    "Good=good,t,20,1\n"
    "Other=other,t,20,0\n"
    "[Recode]\n"
    "UNX=pairs\n"
    "[Settings]\n"
    "GEOMETRY=0,0,400,300,150\n";

// SetUp writes a complete good folder, and each test then damages one file in it before a panel
// exists.
class DamagedWindow : public ::testing::TestWithParam<std::tuple<Kind, Damage>> {
protected:
    void SetUp() override
    {
        WritePanelPictures();
        // The viewer's folders: data/ for the dictionaries, lang/ for tables.
        WriteFile("data/good.txt", good.text);
        WriteFile("data/good.ind", good.index);
        WriteFolderDictionary("other", "other", {"apple\tjablko", "pear\thruska"});
        WriteFile("lang/lang.t", good.table);
        WritePng("data/good.png", 24, 24, wxColour(0, 100, 0));
        WritePng("data/other.png", 24, 24, wxColour(100, 0, 0));
        WriteFile("lang/pairs.rec", "xy\nXY\n");
        WriteFile("Quillo.ini", kConfig);
    }
    void TearDown() override
    {
        // Not null only if the test body ended before its own Destroy. wxWidgets deletes a
        // top-level window later, from the event loop, so events must run before the scratch
        // folder goes away.
        if (frame)
            frame->Destroy();
        PumpEvents(20);
    }

    // The file of the kind, and its good bytes.
    std::pair<std::string, std::string> FileOf(Kind k)
    {
        // The names are relative to the scratch folder, the working directory of the test.
        switch (k) {
        case Kind::Config: return {"Quillo.ini", kConfig};
        case Kind::Recode: return {"lang/pairs.rec", "xy\nXY\n"};
        case Kind::Index: return {"data/good.ind", good.index};
        case Kind::Collation: return {"lang/lang.t", good.table};
        case Kind::Text: return {"data/good.txt", good.text};
        // The picture's bytes exist only on disk, so this needs SetUp to have run and the file to
        // be still undamaged.
        case Kind::Picture: return {"data/good.png", ReadFile("data/good.png")};
        }
        return {};
    }

    // Declared first, so it is made before the other members and destroyed after them.
    ScratchDir scratch;  // the working directory while the test runs
    AnsweredBoxes guard;
    GoodDictionary good;
    wxFrame *frame = nullptr;
    QuilloPanel *panel = nullptr;
};

TEST_P(DamagedWindow, KeepsRunningWithTheFallbacksAndWritesNothing)
{
    const auto [kind, damage] = GetParam();
    const auto [name, bytes] = FileOf(kind);
    WriteFile(name, Damaged(bytes, damage));
    // Taken after the damage is written, so the comparison at the end finds only changes made
    // while the window ran.
    const auto before = Snapshot(scratch.path());

    frame = new wxFrame(nullptr, wxID_ANY, "Quillo", wxPoint(0, 0), wxSize(300, 300));
    panel = new QuilloPanel(frame, wxID_ANY);
    // No damaged index is taken: the first dictionary's switch warns.
    if (kind == Kind::Index) {
        // The load is modal here: wxTEST_DIALOG answers the expected warning and fails the test if
        // it does not appear.
        wxTEST_DIALOG(panel->LoadConfiguration(false), ExpectSwitchWarning());
    } else {
        panel->LoadConfiguration(false);
    }
    frame->Show();
    PumpEvents(150);

    switch (kind) {
    case Kind::Config:
        // Holds for whatever a damaged configuration still yields. Only the empty and random files
        // have an exact result: no dictionary, no current one and no rows.
        EXPECT_LE(panel->dictionaryCount, 10);
        if (damage == Damage::Empty || damage == Damage::Random) {
            EXPECT_EQ(panel->dictionaryCount, 0);
            EXPECT_EQ(panel->currentDictionary, -1);
            EXPECT_EQ(panel->grid->GetNumberRows(), 0);
        }
        break;
    case Kind::Index:
        // Without a usable index there is nothing to list, though the text beside it is good.
        EXPECT_EQ(panel->grid->GetNumberRows(), 0);
        break;
    case Kind::Recode:
        // A cut or empty file pairs nothing; the dictionary shows as stored.
        EXPECT_EQ(panel->grid->GetNumberRows(), 100);
        EXPECT_EQ(panel->grid->GetCellValue(42, 0), "ec");
        break;
    case Kind::Collation:
    case Kind::Picture:
        // Rows come from the index and the text, both good here, so row 42 must show its usual
        // entry without the table or the picture.
        EXPECT_EQ(panel->grid->GetNumberRows(), 100);
        EXPECT_EQ(panel->grid->GetCellValue(42, 1), "word 42");
        break;
    case Kind::Text:
        // How many rows survive a damaged text is left open; the grid and its table must only
        // agree on the number.
        EXPECT_EQ(panel->grid->GetNumberRows(), panel->table->GetNumberRows());
        break;
    }

    // Typing, scrolling and switching over whatever was loaded.
    for (const char *word : {"e", "ec", "zz", "", "\xe9t\xe9"}) {
        // ChangeValue sends no text event, so the search happens through the direct call below.
        // The last word is given as Latin-1 bytes and needs the explicit conversion.
        panel->searchBox->ChangeValue(wxString(word, wxConvISO8859_1));
        panel->SearchWord(true);
        EXPECT_GE(panel->topRow, 0) << word;
    }
    // The steps go past both ends of a 100-row list, and with no dictionary they run over an empty
    // grid.
    for (int32_t delta : {1, -1, 100, -100, 1000})
        panel->ScrollRows(delta);
    PumpEvents(50);
    // A damaged configuration may leave fewer than two dictionaries, and then there is nothing to
    // switch to.
    if (panel->dictionaryCount >= 2) {
        panel->HandleCommand(102);
        // The second dictionary has two entries and its files are never damaged, so it must load
        // whole whatever happened to the first.
        EXPECT_EQ(panel->grid->GetNumberRows(), 2);
        if (kind == Kind::Index) {
            // Going back loads the damaged index again, so the same warning is due a second time.
            wxTEST_DIALOG(panel->HandleCommand(101), ExpectSwitchWarning());
        } else {
            panel->HandleCommand(101);
        }
    }
    PumpEvents(150);  // the timer's search and any pending size
    // The window is closed before the comparison, so anything written on closing would be caught
    // as well.
    frame->Destroy();
    // Keeps TearDown from destroying the frame a second time.
    frame = nullptr;
    PumpEvents(20);
    EXPECT_EQ(Snapshot(scratch.path()), before);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, DamagedWindow,
                         ::testing::Combine(::testing::Values(Kind::Config, Kind::Recode, Kind::Index,
                                                              Kind::Collation, Kind::Text, Kind::Picture),
                                            ::testing::ValuesIn(kAllDamages)),
                         [](const auto &test) {
                             return std::string(KindName(std::get<0>(test.param))) +
                                    DamageName(std::get<1>(test.param));
                         });

}  // namespace
