// The picture button's looks, checked pixel by pixel, and its press.
#include "QuilloBitmap.h"

#include "modal_boxes.h"
#include "test_files.h"
#include "viewer_folder.h"
#include "gui_test.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <memory>

namespace {

const wxColour kPanel(10, 20, 30);
const wxColour kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 255, 0);

wxColour At(const wxImage &image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// w x h of colour with the rectangle clear made transparent through alpha.
wxBitmap AlphaPicture(int w, int h, const wxColour &colour, Rect clear)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
    image.InitAlpha();
    for (int y = clear.y; y < clear.y + clear.h; y++)
        for (int x = clear.x; x < clear.x + clear.w; x++)
            image.SetAlpha(x, y, 0);
    return wxBitmap(image);
}

// The same through a mask colour: everything outside opaque is transparent.
wxBitmap MaskedPicture(int w, int h, const wxColour &colour, Rect opaque)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), 255, 0, 255);
    image.SetRGB(wxRect(opaque.x, opaque.y, opaque.w, opaque.h), colour.Red(), colour.Green(),
                 colour.Blue());
    image.SetMaskColour(255, 0, 255);
    return wxBitmap(image);
}

class BitmapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "bitmap test", wxPoint(0, 0), wxSize(200, 200));
        panel = new wxPanel(frame);
        panel->SetBackgroundColour(kPanel);
        frame->Show();
        // A 24 x 24 red on background from a PNG file, its top left 4 x 4
        // transparent; a 20 x 20 blue off background with a mask; a 40 x 40
        // picture, opaque green only from (10, 10) on.
        WritePng("on.png", 24, 24, kRed, Rect{0, 0, 4, 4});
        ASSERT_TRUE(on.LoadFile("on.png", wxBITMAP_TYPE_PNG));
        off = MaskedPicture(20, 20, kBlue, Rect{4, 4, 16, 16});
        picture = MaskedPicture(40, 40, kGreen, Rect{10, 10, 30, 30});
    }
    void TearDown() override { frame->Destroy(); }

    QuilloBitmap *Make(wxBitmap *onBackground)
    {
        return new QuilloBitmap(panel, 101, &picture, wxPoint(10, 10), wxDefaultSize, onBackground,
                                &off);
    }

    ScratchDir scratch;
    LogToStderr log;
    AnsweredBoxes guard;
    wxFrame *frame = nullptr;
    wxPanel *panel = nullptr;
    wxBitmap on, off, picture;
};

TEST_F(BitmapTest, LooksAreComposedOverThePanelColour)
{
    QuilloBitmap *button = Make(&on);
    EXPECT_FALSE(button->state);
    wxImage onLook = button->ComposeLook(true).ConvertToImage();
    wxImage offLook = button->ComposeLook(false).ConvertToImage();
    ASSERT_EQ(onLook.GetSize(), wxSize(24, 24));
    ASSERT_EQ(offLook.GetSize(), wxSize(24, 24));
    struct Case {
        int x, y;
        wxColour onLook, offLook;
    } cases[] = {
        {1, 1, kPanel, kPanel},     // both backgrounds transparent there
        {6, 6, kRed, kBlue},        // background below the picture's clear part
        {21, 5, kRed, kPanel},      // beyond the 20 x 20 off background
        {3, 8, kRed, kPanel},       // the off background's mask
        {12, 12, kGreen, kGreen},   // the picture
        {23, 23, kGreen, kGreen},   // the picture, cut at 24 x 24
    };
    for (const auto &c : cases) {
        EXPECT_EQ(At(onLook, c.x, c.y), c.onLook) << c.x << "," << c.y;
        EXPECT_EQ(At(offLook, c.x, c.y), c.offLook) << c.x << "," << c.y;
    }
    // The button shows its off look and takes its size.
    EXPECT_EQ(button->GetSize(), wxSize(24, 24));
    wxImage shown = button->GetBitmap().ConvertToImage();
    EXPECT_EQ(At(shown, 6, 6), kBlue);
}

TEST_F(BitmapTest, WithoutAValidOnBackgroundLooksAre30By30)
{
    wxBitmap missing;
    for (wxBitmap *background : {static_cast<wxBitmap *>(nullptr), &missing}) {
        QuilloBitmap *button = Make(background);
        wxImage onLook = button->ComposeLook(true).ConvertToImage();
        wxImage offLook = button->ComposeLook(false).ConvertToImage();
        ASSERT_EQ(onLook.GetSize(), wxSize(30, 30));
        EXPECT_EQ(At(onLook, 6, 6), kPanel);  // the missing layer is left out
        EXPECT_EQ(At(offLook, 6, 6), kBlue);
        EXPECT_EQ(At(offLook, 25, 5), kPanel);
        EXPECT_EQ(At(onLook, 29, 29), kGreen);
        EXPECT_EQ(button->GetSize(), wxSize(30, 30));
    }
}

TEST_F(BitmapTest, AlphaPicturesAndAnEmptyPicture)
{
    wxBitmap alphaPicture = AlphaPicture(24, 24, kGreen, Rect{0, 0, 24, 12});
    QuilloBitmap button(panel, 101, &alphaPicture, wxPoint(10, 10), wxDefaultSize, &on, &off);
    wxImage look = button.ComposeLook(true).ConvertToImage();
    EXPECT_EQ(At(look, 8, 5), kRed);
    EXPECT_EQ(At(look, 8, 15), kGreen);

    wxBitmap empty;
    QuilloBitmap bare(panel, 102, &empty, wxPoint(10, 10), wxDefaultSize, &on, &off);
    look = bare.ComposeLook(true).ConvertToImage();
    EXPECT_EQ(At(look, 8, 15), kRed);
    EXPECT_EQ(At(look, 1, 1), kPanel);
}

TEST_F(BitmapTest, SetStateComposesOnlyOnAChange)
{
    QuilloBitmap *button = Make(&on);
    wxBitmap offShown = button->GetBitmap();
    button->SetState(false);
    EXPECT_TRUE(button->GetBitmap().IsSameAs(offShown));

    // A new panel colour shows only with the next change of state.
    panel->SetBackgroundColour(wxColour(1, 2, 3));
    button->SetState(false);
    EXPECT_EQ(At(button->GetBitmap().ConvertToImage(), 1, 1), kPanel);

    button->SetState(true);
    EXPECT_TRUE(button->state);
    wxBitmap onShown = button->GetBitmap();
    EXPECT_FALSE(onShown.IsSameAs(offShown));
    EXPECT_EQ(At(onShown.ConvertToImage(), 6, 6), kRed);
    EXPECT_EQ(At(onShown.ConvertToImage(), 1, 1), wxColour(1, 2, 3));
    button->SetState(true);
    EXPECT_TRUE(button->GetBitmap().IsSameAs(onShown));

    button->SetState(false);
    EXPECT_FALSE(button->state);
    EXPECT_EQ(At(button->GetBitmap().ConvertToImage(), 6, 6), kBlue);
}

TEST_F(BitmapTest, APressOnAPlainPanelDoesNothing)
{
    // Only the search panel has commands; a press elsewhere must not crash.
    QuilloBitmap *button = Make(&on);
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetEventObject(button);
    press.SetId(button->GetId());
    EXPECT_TRUE(button->GetEventHandler()->ProcessEvent(press));
}

} // namespace
