// main() for the test that looks words up through the viewer's model: the
// toolkit's base library is enough (strings and character sets).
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
