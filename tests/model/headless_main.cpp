// main() for the model tests that need no display: the toolkit's base
// library only (strings and character sets).
#include <gtest/gtest.h>
#include <wx/init.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer wx;
    if (!wx.IsOk()) {
        fprintf(stderr, "cannot start the toolkit's base library\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
