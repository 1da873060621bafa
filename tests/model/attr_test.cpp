// The row colour provider on its own: shared attributes, references and the
// one renderer.
#include "MyGridCellAttrProvider.h"

#include <gtest/gtest.h>

namespace {

// The background odd rows are expected to have until SetOddRowBackgroundColour replaces it.
const wxColour kGrey(192, 192, 192);

TEST(RowColours, EvenAndOddRowsShareTwoAttributes)
{
    MyGridCellAttrProvider provider(new wxGridCellAutoWrapStringRenderer);
    wxGridCellAttr *even0 = provider.GetAttr(0, 0, wxGridCellAttr::Any);
    // The count already includes the reference this first GetAttr handed out, so later checks are
    // relative to it: base + 1 after the second even row, base - 1 once both are released. The
    // provider's own reference keeps even0 readable at the end.
    int base = even0->GetRefCount();
    wxGridCellAttr *even2 = provider.GetAttr(2, 1, wxGridCellAttr::Any);
    EXPECT_EQ(even2, even0);
    EXPECT_EQ(even0->GetRefCount(), base + 1);
    wxGridCellAttr *odd1 = provider.GetAttr(1, 0, wxGridCellAttr::Any);
    wxGridCellAttr *odd3 = provider.GetAttr(3, 1, wxGridCellAttr::Any);
    EXPECT_EQ(odd1, odd3);
    EXPECT_NE(odd1, even0);

    EXPECT_FALSE(even0->HasBackgroundColour());
    EXPECT_FALSE(even0->HasTextColour());
    ASSERT_TRUE(odd1->HasBackgroundColour());
    EXPECT_EQ(odd1->GetBackgroundColour(), kGrey);
    EXPECT_FALSE(odd1->HasTextColour());

    // One word-wrapping renderer behind both.
    ASSERT_TRUE(even0->HasRenderer());
    ASSERT_TRUE(odd1->HasRenderer());
    // An attribute with a renderer of its own never consults the grid, so nullptr will do here;
    // the HasRenderer assertions guard that. GetRenderer adds a reference, hence the DecRef on
    // each result.
    wxGridCellRenderer *r1 = even0->GetRenderer(nullptr, 0, 0);
    wxGridCellRenderer *r2 = odd1->GetRenderer(nullptr, 1, 0);
    EXPECT_EQ(r1, r2);
    EXPECT_NE(dynamic_cast<wxGridCellAutoWrapStringRenderer *>(r1), nullptr);
    r1->DecRef();
    r2->DecRef();

    // The setters change the shared attribute in place: odd1, fetched earlier, shows the new
    // colours without another GetAttr.
    provider.SetOddRowTextColour(*wxRED);
    provider.SetOddRowBackgroundColour(wxColour(1, 2, 3));
    EXPECT_EQ(odd1->GetTextColour(), *wxRED);
    EXPECT_EQ(odd1->GetBackgroundColour(), wxColour(1, 2, 3));
    EXPECT_FALSE(even0->HasTextColour());

    for (wxGridCellAttr *a : {even0, even2, odd1, odd3})
        a->DecRef();
    EXPECT_EQ(even0->GetRefCount(), base - 1);
}

TEST(RowColours, AttributesStoredForRowsKeepTheirOwnLook)
{
    MyGridCellAttrProvider provider(new wxGridCellAutoWrapStringRenderer);
    auto *noBackground = new wxGridCellAttr;
    noBackground->SetTextColour(*wxBLUE);
    // SetRowAttr takes over the creator's reference, so the test never releases the stored
    // attributes, yet can still look at noBackground later.
    provider.SetRowAttr(noBackground, 3);
    auto *ownBackground = new wxGridCellAttr;
    ownBackground->SetBackgroundColour(*wxGREEN);
    provider.SetRowAttr(ownBackground, 5);
    // An attribute with nothing set, on an even row: it must come back with neither a background
    // nor the shared renderer added.
    auto *evenRow = new wxGridCellAttr;
    provider.SetRowAttr(evenRow, 4);

    wxGridCellAttr *a3 = provider.GetAttr(3, 0, wxGridCellAttr::Any);
    EXPECT_NE(a3, noBackground);  // a copy with the odd background
    EXPECT_EQ(a3->GetTextColour(), *wxBLUE);
    EXPECT_EQ(a3->GetBackgroundColour(), kGrey);
    EXPECT_FALSE(noBackground->HasBackgroundColour());

    wxGridCellAttr *a5 = provider.GetAttr(5, 0, wxGridCellAttr::Any);
    // A stored background wins over the grey of odd row 5.
    EXPECT_EQ(a5->GetBackgroundColour(), *wxGREEN);
    wxGridCellAttr *a4 = provider.GetAttr(4, 0, wxGridCellAttr::Any);
    EXPECT_FALSE(a4->HasBackgroundColour());
    EXPECT_FALSE(a4->HasRenderer());

    for (wxGridCellAttr *a : {a3, a4, a5})
        a->DecRef();
}

} // namespace

#include "BigGridTable.h"

namespace {

TEST(RowColours, TheTableAsksItsProviderAndOwnsIt)
{
    auto *table = new BigGridTable;
    table->SetAttrProvider(new MyGridCellAttrProvider(new wxGridCellAutoWrapStringRenderer));
    wxGridCellAttr *odd = table->GetAttr(7, 1, wxGridCellAttr::Any);
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->GetBackgroundColour(), kGrey);
    // Released before the table goes, so that no reference of the test's outlives the provider.
    odd->DecRef();
    delete table;  // the provider and its attributes go with it (the leak checker watches)
}

} // namespace
