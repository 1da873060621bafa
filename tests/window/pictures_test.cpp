// The window's pictures in real windows: picture bombs and special files
// refused without a box, the built-in pictures and drawn buttons, names and
// tooltips, and the looks drawn for screens scaled by two.
#include "AccessibleName.h"
#include "Pictures.h"
#include "QuilloApp.h"
#include "QuilloBitmap.h"
#include "QuilloPanel.h"
#include "QuilloTextCtrl.h"
#include "modal_boxes.h"
#include "viewer_folder.h"
#include "test_files.h"
#include "gui_test.h"
#include "png_bytes.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// The program's own log target, which shows errors in a modal box when
// flushed: the one a user would see.
class LogToBoxes {
public:
    LogToBoxes() : previous_(wxLog::SetActiveTarget(new wxLogGui)) {}
    ~LogToBoxes() { delete wxLog::SetActiveTarget(previous_); }

private:
    wxLog *previous_;
};

long MaxRssMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

wxColour At(const wxImage &image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

#ifdef __WXGTK__
// The text of the tooltip GTK shows now, empty when none is shown. GTK's
// functions are looked up at run time, as the viewer's accessible names
// do, so the test needs no GTK headers.
struct GList {
    void *data;
    GList *next;
    GList *prev;
};

template <typename F>
F Gtk(const char *symbol)
{
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, symbol));
}

void CollectLabels(void *widget, wxString *text)
{
    static const auto name = Gtk<const char *(*)(void *)>("gtk_widget_get_name");
    static const auto isContainer = Gtk<int (*)(void *, unsigned long)>("g_type_check_instance_is_a");
    static const auto containerType = Gtk<unsigned long (*)()>("gtk_container_get_type");
    static const auto children = Gtk<GList *(*)(void *)>("gtk_container_get_children");
    static const auto freeList = Gtk<void (*)(GList *)>("g_list_free");
    static const auto labelText = Gtk<const char *(*)(void *)>("gtk_label_get_text");
    if (wxString(name(widget)) == "GtkLabel") {
        *text += wxString::FromUTF8(labelText(widget));
        return;
    }
    if (!isContainer(widget, containerType()))
        return;
    GList *list = children(widget);
    for (GList *l = list; l; l = l->next)
        CollectLabels(l->data, text);
    freeList(list);
}

wxString ShownToolTip()
{
    static const auto toplevels = Gtk<GList *(*)()>("gtk_window_list_toplevels");
    static const auto name = Gtk<const char *(*)(void *)>("gtk_widget_get_name");
    static const auto visible = Gtk<int (*)(void *)>("gtk_widget_get_visible");
    static const auto freeList = Gtk<void (*)(GList *)>("g_list_free");
    wxString text;
    if (!toplevels || !name || !visible)
        return text;
    GList *list = toplevels();
    for (GList *l = list; l; l = l->next)
        if (wxString(name(l->data)) == "GtkTooltipWindow" && visible(l->data))
            CollectLabels(l->data, &text);
    freeList(list);
    return text;
}
#endif

int DarkPixels(const wxImage &image)
{
    int n = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            n += (!image.HasAlpha() || image.GetAlpha(x, y) > 0) && image.GetRed(x, y) < 90 && image.GetGreen(x, y) < 90 && image.GetBlue(x, y) < 90;
    return n;
}

class PicturesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        PumpEvents(20);
    }

    // The program's main frame over the scratch folder, shown; the boxes
    // the toolkit's log would open are flushed and counted.
    QuilloPanel *Start()
    {
        frame = QuilloCreateMainFrame(scratch.path() + "/Quillo");
        EXPECT_NE(frame, nullptr);
        if (!frame)
            return nullptr;
        frame->Show();
        PumpEvents(200);
        wxLog::FlushActive();
        return dynamic_cast<QuilloPanel *>(frame->GetChildren()[0]);
    }

    void TypeInto(QuilloPanel *panel, const char *text)
    {
        frame->Raise();
        panel->searchBox->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == panel->searchBox; }));
        wxUIActionSimulator sim;
        sim.Text(text);
    }

    ScratchDir scratch;
    AnsweredBoxes shown{AnsweredBoxes::Boxes::Keep};
    LogToBoxes log;
    wxFrame *frame = nullptr;
};

} // namespace

TEST_F(PicturesTest, TheLogShowsErrorsInABoxThatTheCountSees)
{
    // Without this the tests below could pass with a box nobody counted.
    wxLogError("a probe");
    wxLog::FlushActive();
    EXPECT_EQ(shown.boxes.size(), 1u);
}

TEST_F(PicturesTest, BombsAndSpecialPicturesAreMissingAndTheWindowStaysUsable)
{
    WriteFolderDictionary("bomb", "t", {"apple\tjablko", "pear\thruska"});
    WriteFolderDictionary("wide", "t", {"dog\tpes"});
    WriteFile("data/bomb.png", pngbytes::Bomb(50000, 50000));
    WriteFile("data/wide.png", pngbytes::Bomb(50000, 20));
    WriteFile("pict/butt-on.png", pngbytes::Bomb(65536, 65536));
    WriteFile("pict/butt-off.png", "not a picture\n");
    ASSERT_EQ(mkfifo("pict/logo.png", 0600), 0);
    ASSERT_LT(pngbytes::Bomb(50000, 50000).size(), 200u);
    WriteFile("Quillo.ini", "[Dictionaries]\nBomb=bomb,t,20,0\nWide=wide,t,20,0\n");

    const long before = MaxRssMegabytes();
    QuilloPanel *panel = Start();
    ASSERT_NE(panel, nullptr);
    // Decoding the bombs would take gigabytes.
    EXPECT_LT(MaxRssMegabytes() - before, 200);
    EXPECT_EQ(shown.boxes.size(), 0u) << shown.Last();

    // Every refused picture falls back: the built-in logo and backgrounds,
    // and buttons drawn from the names.
    ASSERT_NE(panel->logoButton, nullptr);
    EXPECT_EQ(panel->logoButton->GetSize(), wxSize(28, 28));
    ASSERT_EQ(panel->dictionaryCount, 2);
    EXPECT_EQ(panel->dictionaryButtons[0]->fallbackLabel, "Bo");
    EXPECT_EQ(panel->dictionaryButtons[1]->fallbackLabel, "Wi");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(panel->dictionaryButtons[i]->GetSize(), wxSize(28, 28)) << i;

    TypeInto(panel, "pe");
    EXPECT_TRUE(PumpUntil([&] { return panel->topRow == 1; })) << panel->topRow;
}

TEST_F(PicturesTest, MissingPicturesUseTheBuiltInOnesAndTheNameWithoutABox)
{
    WriteFolderDictionary("plain", "t", {"apple\tjablko"});
    WriteFolderDictionary("text", "t", {"dog\tpes"});
    WriteFile("data/text.png", "GIF89a, not a PNG");
    WriteFile("Quillo.ini", "[Dictionaries]\nCzech-English=plain,t,20,0\nText=text,t,20,0\n");
    QuilloPanel *panel = Start();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(shown.boxes.size(), 0u) << shown.Last();
    ASSERT_EQ(panel->dictionaryCount, 2);

    // No pict/ here: the looks are made of the built-in backgrounds, at 1x
    // and, for a screen scaled by two, from the 2x drawing.
    QuilloBitmap *button = panel->dictionaryButtons[1];
    const wxBitmapBundle builtIn = BuiltInBundle(BuiltInPicture::ButtonOff);
    const wxImage normal = builtIn.GetBitmap(wxSize(28, 28)).ConvertToImage();
    const wxImage doubled = builtIn.GetBitmap(wxSize(56, 56)).ConvertToImage();
    ASSERT_EQ(doubled.GetSize(), wxSize(56, 56));
    const wxImage look = button->ComposeLook(false).ConvertToImage();
    const wxImage look2 = button->ComposeLook(false, 2.0).ConvertToImage();
    ASSERT_EQ(look.GetSize(), wxSize(28, 28));
    ASSERT_EQ(look2.GetSize(), wxSize(56, 56));
    EXPECT_EQ(At(look, 4, 4), At(normal, 4, 4));
    EXPECT_EQ(At(look2, 8, 8), At(doubled, 8, 8));
    // Drawn afresh at 2x, not the 1x look enlarged.
    const wxImage enlarged = look.Scale(56, 56, wxIMAGE_QUALITY_NEAREST);
    int differing = 0;
    for (int y = 0; y < 56; ++y)
        for (int x = 0; x < 56; ++x)
            differing += At(enlarged, x, y) != At(look2, x, y);
    EXPECT_GT(differing, 20);

    // The initials are drawn on the button, in both looks and scales.
    EXPECT_EQ(panel->dictionaryButtons[0]->fallbackLabel, "CE");
    EXPECT_EQ(button->fallbackLabel, "Te");
    EXPECT_GT(DarkPixels(look), 10);
    EXPECT_GT(DarkPixels(button->ComposeLook(true, 2.0).ConvertToImage()), 40);
    EXPECT_EQ(DarkPixels(normal), 0);
}

TEST_F(PicturesTest, ButtonsCarryTheFullNameTheirKeysAndAnAccessibleName)
{
    const std::string longName = "English-Czech FreeDict, the big one";
    WriteFolderDictionary("long", "t", {"apple\tjablko"});
    WriteFolderDictionary("short", "t", {"dog\tpes"});
    WritePng("data/long.png", 20, 20, wxColour(0, 100, 0));
    WriteFile("Quillo.ini", "[Dictionaries]\n" + longName + "=long,t,20,0\nDe=short,t,20,0\n");
    QuilloPanel *panel = Start();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->dictionaryCount, 2);

    EXPECT_EQ(panel->nameLabel->GetLabel(), wxString::FromUTF8(longName.substr(0, 19)));
    QuilloBitmap *button = panel->dictionaryButtons[0];
    const wxString name = wxString::FromUTF8(longName);
    EXPECT_EQ(button->GetToolTipText(), name + "\n" + DictionaryBar::kSwitchHint);
    EXPECT_EQ(AccessibleName(button), name);
    EXPECT_EQ(button->GetName(), name);
#ifdef __WXGTK__
    // The name screen readers see is the widget's own (ATK), not only the
    // toolkit's window name.
    button->SetName("another");
    EXPECT_EQ(AccessibleName(button), name);
    button->SetName(name);
#endif
    EXPECT_EQ(AccessibleName(panel->dictionaryButtons[1]), "De");
    EXPECT_EQ(panel->dictionaryButtons[1]->fallbackLabel, "De");
    EXPECT_TRUE(button->fallbackLabel.empty());
    EXPECT_EQ(AccessibleName(panel->logoButton), "About Quillo");
    EXPECT_EQ(panel->logoButton->GetToolTipText(), "About Quillo");
#ifdef __WXGTK__
    // The pointer resting on the button shows the tooltip.
    wxUIActionSimulator sim;
    const wxRect at = button->GetScreenRect();
    sim.MouseMove(at.x + at.width / 2, at.y + at.height / 2);
    wxString tip;
    for (int waited = 0; waited < 3000 && tip.empty(); waited += 50) {
        PumpEvents(50);
        tip = ShownToolTip();
    }
    EXPECT_EQ(tip, name + "\n" + DictionaryBar::kSwitchHint);
    sim.MouseMove(0, 0);
    PumpEvents(50);
#endif
}

TEST(Pictures, UserPicturesScaleSmoothly)
{
    // Black left half, white right half: enlarged smoothly, the edge gets
    // greys; enlarged pixel by pixel it would not.
    wxImage image(8, 8);
    image.SetRGB(wxRect(0, 0, 4, 8), 0, 0, 0);
    image.SetRGB(wxRect(4, 0, 4, 8), 255, 255, 255);
    const wxBitmapBundle bundle = SmoothBundle(image);
    ASSERT_TRUE(bundle.IsOk());
    EXPECT_EQ(bundle.GetDefaultSize(), wxSize(8, 8));
    EXPECT_EQ(bundle.GetPreferredBitmapSizeAtScale(2.0), wxSize(16, 16));
    const wxImage doubled = bundle.GetBitmap(wxSize(16, 16)).ConvertToImage();
    ASSERT_EQ(doubled.GetSize(), wxSize(16, 16));
    int greys = 0;
    for (int x = 0; x < 16; ++x)
        greys += doubled.GetRed(x, 8) > 20 && doubled.GetRed(x, 8) < 235;
    EXPECT_GT(greys, 0);
    EXPECT_FALSE(SmoothBundle(wxImage()).IsOk());
}

TEST(Pictures, InitialsOfDictionaryNames)
{
    const struct {
        const char *name, *initials;
    } cases[] = {
        {"Czech-English", "CE"},   {"Czech-English (big)", "CE"}, {"german english", "GE"},
        {"Ding", "Di"},            {"x", "X"},                    {"  --  ", ""},
        {"", ""},                  {"de_en/full", "DE"},          {"(1) two", "1T"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ButtonInitials(c.name), c.initials) << c.name;
    // Letters beyond ASCII count as letters (upper case follows the locale).
    EXPECT_EQ(ButtonInitials(wxString::FromUTF8("čeština-ďábel")).length(), 2u);
}
