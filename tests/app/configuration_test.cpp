// The configuration loader on a real panel, on small files in a scratch
// folder.
#include "QuilloPanel.h"

#include "BigGridTable.h"
#include "QuilloBitmap.h"
#include "modal_boxes.h"
#include "test_files.h"
#include "viewer_folder.h"
#include "gui_test.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/stattext.h>

#include <memory>

namespace {

// Each test writes dictionaries, recode files and a Quillo.ini with relative paths, lets a new
// QuilloPanel read them through Load, and then checks the panel's fields, its grid and its frame.
// Load has to come after the test has written its files, since the configuration is read once,
// inside that call. Position, colours and column width are checked straight after loading, while a
// configured size is first held in the panel's pending fields and reaches the frame only when
// events are pumped. The tests share the frame and panel pointers, which each Load replaces.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WritePanelPictures();
        WriteFolderDictionary("one", "t", {"apple\tjablko", "pear\thruska"});
        WriteFolderDictionary("two", "t", {"dog\tpes"});
        // The Rect covers the left 12 of the 24 columns; the button test later finds the button's
        // background there and the picture's green to the right of it.
        WritePng("data/one.png", 24, 24, wxColour(0, 100, 0), Rect{0, 0, 12, 24});
        WritePng("data/two.png", 24, 24, wxColour(0, 0, 100));
    }
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
    }

    // A new panel in a 300 x 300 frame at (0, 0) that has read ini (none
    // when ini is null).
    QuilloPanel *Load(const char *ini, bool windowsVariant = false)
    {
        // Lets a test call Load repeatedly, as the case loops do, without piling up frames. The
        // panel is the frame's child and goes with it, so pointers taken from an earlier Load must
        // not be used afterwards.
        if (frame)
            frame->Destroy();
        // A null ini writes nothing but also removes nothing: a Quillo.ini already in the folder
        // is still read. CharsetsOfDictionaries relies on this.
        if (ini)
            WriteFile("Quillo.ini", ini);
        frame = new wxFrame(nullptr, wxID_ANY, "Quillo - v.0.2", wxPoint(0, 0), wxSize(300, 300));
        panel = new QuilloPanel(frame, wxID_ANY);
        panel->LoadConfiguration(windowsVariant);
        frame->Show();
        return panel;
    }

    // Row 1, counted from zero, stands for the odd rows. The attribute is reference counted and
    // the caller takes over one reference, so each use must end with DecRef.
    wxGridCellAttr *OddRowAttr()
    {
        return panel->table->GetAttrProvider()->GetAttr(1, 0, wxGridCellAttr::Any);
    }

    ScratchDir scratch;
    LogToStderr log;
    AnsweredBoxes guard;
    wxFrame *frame = nullptr;
    QuilloPanel *panel = nullptr;
};

// Adds d to each channel and holds the result within 0 to 255, so 250 plus 10 gives 255 instead of
// wrapping round to 4.
wxColour Plus(const wxColour &c, int d)
{
    auto clamp = [](int v) { return static_cast<unsigned char>(std::min(255, std::max(0, v))); };
    return wxColour(clamp(c.Red() + d), clamp(c.Green() + d), clamp(c.Blue() + d));
}

TEST_F(ConfigTest, ACompleteFile)
{
    // The two lines are matched by column: x above z and y above w give the pairs x to z and y to
    // w.
    WriteFile("lang/pairs.rec", "xy\nzw\n");
    // Two=two,t leaves out the row height and so gets 20. COLORGRID goes beyond the channel range
    // on both sides and comes out as 255,0,128. A fourth value R or r makes a colour an offset
    // from the panel's own: 0,0,0 leaves its background as it is, 10,10,10 brightens its
    // foreground by 10.
    Load("# sample\n"
         "[Dictionaries]\n"
         "One=one,t,24,1\n"
         "Two=two,t\n"
         "[Recode]\n"
         "UNX=pairs\n"
         "[Settings]\n"
         "GEOMETRY=20,30,500,400,180\n"
         "DRAWGRID=1\n"
         "COLORGRID=300,-5,128\n"
         "COLOREVBG=250,250,240\n"
         "COLOREVFG=1,2,3\n"
         "COLORODBG=0,0,0,R\n"
         "COLORODFG=10,10,10,r\n");

    ASSERT_EQ(panel->dictionaryCount, 2);
    const DictionaryDescriptor &one = panel->dictionaries[0];
    EXPECT_EQ(one.name, "One");
    EXPECT_EQ(one.basePath, "./data/one");
    EXPECT_EQ(one.collationPath, "./lang/lang.t");
    EXPECT_EQ(one.rowHeight, 24u);
    EXPECT_TRUE(one.autoSizeRows);
    EXPECT_EQ(panel->dictionaries[1].rowHeight, 20u);
    for (int i = 0; i < 2; i++) {
        ASSERT_NE(panel->dictionaryButtons[i], nullptr);
        // Button identifiers start at 101 in file order; the same number passed to HandleCommand
        // selects that dictionary.
        EXPECT_EQ(panel->dictionaryButtons[i]->GetId(), 101 + i);
        EXPECT_EQ(panel->dictionaryButtons[i]->GetParent(), panel);
        EXPECT_EQ(panel->dictionaryButtons[i]->GetSize(), wxSize(24, 24));
    }
    EXPECT_TRUE(panel->dictionaryButtons[0]->state);
    EXPECT_FALSE(panel->dictionaryButtons[1]->state);
    // The dictionary's own picture, over the on background's colour.
    wxImage look = panel->dictionaryButtons[0]->ComposeLook(true).ConvertToImage();
    // Column 20 lies outside the picture's cut-out Rect and shows its green; column 5 lies inside
    // and shows the background of a button that is on.
    EXPECT_EQ(wxColour(look.GetRed(20, 10), look.GetGreen(20, 10), look.GetBlue(20, 10)),
              wxColour(0, 100, 0));
    EXPECT_EQ(wxColour(look.GetRed(5, 10), look.GetGreen(5, 10), look.GetBlue(5, 10)),
              wxColour(250, 150, 0));

    EXPECT_EQ(panel->currentDictionary, 0);
    EXPECT_EQ(panel->nameLabel->GetLabel(), "One");
    EXPECT_EQ(panel->grid->GetNumberRows(), 2);
    EXPECT_TRUE(panel->table->autoSizeRows);

    EXPECT_EQ(panel->table->recodeCount, 2);
    EXPECT_TRUE(panel->table->recodeActive);
    EXPECT_EQ(panel->table->recodeFrom[0], "x");
    EXPECT_EQ(panel->table->recodeTo[0], "z");
    EXPECT_EQ(panel->table->recodeFrom[1], "y");
    EXPECT_EQ(panel->table->recodeTo[1], "w");

    EXPECT_EQ(frame->GetPosition(), wxPoint(20, 30));
    // The fifth GEOMETRY value is the width of the first column, not a part of the frame's size.
    EXPECT_EQ(panel->grid->GetColSize(0), 180);
    EXPECT_TRUE(panel->grid->GridLinesEnabled());
    EXPECT_EQ(panel->grid->GetGridLineColour(), wxColour(255, 0, 128));
    EXPECT_EQ(panel->grid->GetDefaultCellBackgroundColour(), wxColour(250, 250, 240));
    EXPECT_EQ(panel->grid->GetDefaultCellTextColour(), wxColour(1, 2, 3));
    wxGridCellAttr *odd = OddRowAttr();
    EXPECT_EQ(odd->GetBackgroundColour(), panel->GetBackgroundColour());
    EXPECT_EQ(odd->GetTextColour(), Plus(panel->GetForegroundColour(), 10));
    odd->DecRef();

    // The size waits for the timer the first selection started.
    EXPECT_EQ(panel->pendingResize, 1);
    EXPECT_EQ(panel->pendingWidth, 500);
    EXPECT_EQ(panel->pendingHeight, 400);
    EXPECT_TRUE(PumpUntil([this] { return frame->GetSize() == wxSize(500, 400); }, 2000));
    EXPECT_EQ(panel->pendingResize, 0);
}

TEST_F(ConfigTest, NoConfigurationFileChangesNothing)
{
    Load(nullptr);
    EXPECT_EQ(panel->dictionaryCount, 0);
    EXPECT_EQ(panel->currentDictionary, -1);
    EXPECT_EQ(panel->nameLabel->GetLabel(), "Quillo");
    EXPECT_EQ(panel->pendingResize, 0);
    EXPECT_FALSE(panel->table->recodeActive);
    EXPECT_EQ(frame->GetPosition(), wxPoint(0, 0));
}

TEST_F(ConfigTest, WithoutDictionariesTheFrameMovesButKeepsItsSize)
{
    // The space before the closing bracket keeps the header from being taken as the dictionaries
    // section, so the line A=one,t below it adds nothing.
    Load("[Settings]\nGEOMETRY=5,6,400,300,120\n[Dictionaries ]\nA=one,t\n");
    EXPECT_EQ(panel->dictionaryCount, 0);
    EXPECT_EQ(panel->currentDictionary, -1);
    EXPECT_EQ(panel->nameLabel->GetLabel(), "Quillo");
    EXPECT_EQ(frame->GetPosition(), wxPoint(5, 6));
    EXPECT_FALSE(panel->timer.IsRunning());
    // Long enough for a delayed resize to happen if one had been started. With no dictionary
    // selected the timer never runs, so the request stays pending and the frame keeps the size it
    // was created with.
    PumpEvents(250);
    EXPECT_EQ(frame->GetSize(), wxSize(300, 300));
    EXPECT_EQ(panel->pendingResize, 1);
}

// A value out of range falls back on its own to 0 for a position, 300 x 200 for the size and 150
// for the column. A window ending exactly at the screen's edge is kept, as with x = W - 200 and
// width 200, but x = 100 with width W - 99 ends one pixel beyond and gets width 300. The x of W -
// 199 is reset to 0 before the width is judged, which is why the full width W is then accepted.
// For a width of 400, column 250 stands and 251 becomes 150.
TEST_F(ConfigTest, GeometryIsCorrectedAgainstTheScreen)
{
    int W = 0, H = 0;
    wxDisplaySize(&W, &H);
    ASSERT_GE(W, 600);
    ASSERT_GE(H, 400);
    const std::string w = std::to_string(W), h = std::to_string(H);
    struct Case {
        std::string values;
        wxPoint position;
        wxSize size;
        int column;
    } cases[] = {
        {"", wxPoint(0, 0), wxSize(300, 200), 150},
        {"0,0,300,200,150", wxPoint(0, 0), wxSize(300, 200), 150},
        {"-1,-1,199,99,99", wxPoint(0, 0), wxSize(300, 200), 150},
        {std::to_string(W - 200) + "," + std::to_string(H - 100) + ",200,100,100",
         wxPoint(W - 200, H - 100), wxSize(200, 100), 150},
        {std::to_string(W - 199) + ",1," + w + "," + h + ",0", wxPoint(0, 1), wxSize(W, 200), 150},
        {"100,0," + std::to_string(W - 99) + ",300,150", wxPoint(100, 0), wxSize(300, 300), 150},
        {"0,0,400,300,251", wxPoint(0, 0), wxSize(400, 300), 150},
        {"0,0,400,300,250", wxPoint(0, 0), wxSize(400, 300), 250},
    };
    for (const auto &c : cases) {
        Load(("[Dictionaries]\nA=one,t\n[Settings]\nGEOMETRY=" + c.values + "\n").c_str());
        EXPECT_EQ(frame->GetPosition(), c.position) << c.values;
        // The pending values are compared because no events are pumped here, so the frame itself
        // has not been resized yet.
        EXPECT_EQ(wxSize(panel->pendingWidth, panel->pendingHeight), c.size) << c.values;
        EXPECT_EQ(panel->grid->GetColSize(0), c.column) << c.values;
    }
}

// Keys match in either case and with a space before the equals sign, and 2 counts as on. A missing
// value or one that is no number turns the lines off, even after an earlier DRAWGRID=1.
TEST_F(ConfigTest, DrawGridAndTheLastLineWins)
{
    struct Case {
        const char *lines;
        bool on;
    } cases[] = {
        {"DRAWGRID=0\n", false},
        {"DRAWGRID\n", false},
        {"drawgrid =2\n", true},
        {"DRAWGRID=0\nDRAWGRID=1\n", true},
        {"DRAWGRID=1\nDRAWGRID=x\n", false},
    };
    for (const auto &c : cases) {
        Load((std::string("[Settings]\n") + c.lines).c_str());
        EXPECT_EQ(panel->grid->GridLinesEnabled(), c.on) << c.lines;
    }
}

TEST_F(ConfigTest, ColoursKeepTheirDefaultsUnlessGiven)
{
    Load("[Settings]\nCOLOREVBG=1,2,3\n");
    wxGridCellAttr *odd = OddRowAttr();
    EXPECT_EQ(odd->GetBackgroundColour(), wxColour(192, 192, 192));
    // Without a colour of its own the odd row's text follows the grid's default.
    EXPECT_FALSE(odd->HasTextColour());
    odd->DecRef();
    Load("[Settings]\nCOLORODBG=300,-1,7\n");
    odd = OddRowAttr();
    EXPECT_EQ(odd->GetBackgroundColour(), wxColour(255, 0, 7));
    odd->DecRef();
}

TEST_F(ConfigTest, RecodeKeysOfEachVariant)
{
    WriteFile("lang/u.rec", "ab\ncd\n");
    WriteFile("lang/w.rec", "ef\ngh\n");
    // Lines end in CR LF, and the CR must not stay in the last value: it would become part of the
    // recode file's name, and no pairs would load.
    const char *ini = "[Dictionaries]\r\nA=one,t\r\n[Recode]\r\nUNX=u\r\nWIN=w\r\n";
    Load(ini, false);
    EXPECT_EQ(panel->dictionaryCount, 1);
    EXPECT_EQ(panel->table->recodeFrom[0], "a");
    Load(ini, true);
    EXPECT_EQ(panel->dictionaryCount, 1);
    EXPECT_EQ(panel->table->recodeFrom[0], "e");
    EXPECT_EQ(panel->table->recodeTo[1], "h");
}

// The shorter line sets the number of pairs, at most 256: "abcd" over "xy" gives 2. A readable
// file without a single pair still switches recoding on; only a missing file leaves it off.
TEST_F(ConfigTest, RecodeFilesOfAnyShape)
{
    struct Case {
        const char *what;
        std::string text;
        int count;
    } cases[] = {
        {"one line", "abc\n", 0},
        {"empty", "", 0},
        {"lines of different length", "abcd\nxy\n", 2},
        {"long lines: as many as the table holds", std::string(300, 'a') + "\n" +
                                                         std::string(300, 'b') + "\n",
         256},
    };
    for (const auto &c : cases) {
        WriteFile("lang/r.rec", c.text);
        Load("[Recode]\nUNX=r\n");
        EXPECT_TRUE(panel->table->recodeActive) << c.what;
        EXPECT_EQ(panel->table->recodeCount, c.count) << c.what;
    }
    Load("[Recode]\nUNX=missing\n");
    EXPECT_FALSE(panel->table->recodeActive);
    EXPECT_EQ(panel->table->recodeCount, 0);
}

TEST_F(ConfigTest, RecodePairsSkipDictionariesThatNameTheirCharset)
{
    // The demo's cp1250.rec, and a UTF-8 dictionary beside the 8-bit one.
    WriteFile("lang/cp1250.rec", "\x8a\x9a\x8d\x9d\x8e\x9e\x8c\x9c\x8f\x9f\n"
                                 "\xa9\xb9\xab\xbb\xae\xbe\xa6\xb6\xac\xbc\n");
    // The literal is split before "e" because a hex escape takes in every hex digit that follows
    // it.
    WriteFolderDictionary("de", "t", {"stra\xc3\x9f" "e\tstreet"});
    WriteFolderDictionary("cz", "t", {"\x9akoda\tdamage"});
    Load("[Dictionaries]\nDe=de,t,20,0,UTF-8\nCz=cz,t\n[Recode]\nUNX=cp1250\n"
         "[Settings]\nENCODING=ISO-8859-2\n");
    EXPECT_TRUE(panel->table->recodeActive);
    // The byte 9f that ends the sharp s in UTF-8 is also in the recode file's first line, paired
    // with bc. Applying the pairs here would break the character.
    EXPECT_EQ(panel->grid->GetCellValue(0, 0), wxString::FromUTF8("stra\xc3\x9f" "e"));
    panel->HandleCommand(102);
    // This dictionary names no charset, so its bytes are recoded first: 9a becomes b9, which
    // ISO-8859-2 reads as s with caron.
    EXPECT_EQ(panel->grid->GetCellValue(0, 0), wxString::FromUTF8("\xc5\xa1koda"));
}

TEST_F(ConfigTest, ElevenDictionariesLongNamesAndLongPaths)
{
    // A path far beyond 199 characters, in nested folders (without a
    // picture, which only leaves the button plain).
    std::string deep;
    // Six folders of 40 letters and a slash, plus "dict", make 250 characters.
    for (int i = 0; i < 6; i++)
        deep += std::string(40, char('a' + i)) + "/";
    deep += "dict";
    WriteFolderDictionary(deep, "t", {"owl\tsova"});
    std::string ini = "[Dictionaries]\n"
                      "A name of thirty characters ok=" + deep + ",t\n";
    for (int i = 1; i < 11; i++)
        ini += "D" + std::to_string(i) + "=two,t\n";
    Load(ini.c_str());
    // Eleven lines are given and ten are kept, so the identifiers end at 110 and the last line
    // gets no button.
    EXPECT_EQ(panel->dictionaryCount, 10);
    EXPECT_EQ(panel->FindWindow(110), panel->dictionaryButtons[9]);
    EXPECT_EQ(panel->FindWindow(111), nullptr);
    EXPECT_EQ(panel->dictionaries[0].basePath, "./data/" + deep);
    // The name of 30 characters is cut to its first 19.
    EXPECT_EQ(panel->nameLabel->GetLabel(), "A name of thirty ch");
    EXPECT_EQ(panel->grid->GetNumberRows(), 1);
    EXPECT_EQ(panel->grid->GetCellValue(0, 1), "sova");
}

TEST_F(ConfigTest, CharsetsOfDictionaries)
{
    WriteFolderDictionary("cz", "t", {"\xe8" "aj\ttea"});
    WritePng("data/cz.png", 24, 24, wxColour(0, 0, 100));
    // The dictionary's own charset is used in place of ENCODING, so the unknown default does no
    // harm: e8 is read as c with caron.
    Load("[Dictionaries]\nCz=cz,t,20,0,ISO-8859-2\n[Settings]\nENCODING=NO-SUCH-CHARSET\n");
    EXPECT_EQ(panel->grid->GetCellValue(0, 0), wxString::FromUTF8("\xc4\x8d" "aj"));

    // The default charset is unknown: the first selection fails and says so.
    WriteFile("Quillo.ini", "[Dictionaries]\nDefault=cz,t\n[Settings]\nENCODING=NO-SUCH-CHARSET\n");
    wxTEST_DIALOG(Load(nullptr), ExpectSwitchWarning());
    // The failed dictionary still counts as the current one, though the grid has no rows.
    EXPECT_EQ(panel->currentDictionary, 0);
    EXPECT_EQ(panel->grid->GetNumberRows(), 0);
}

} // namespace
