// main() for tests that need the toolkit's base library (strings and
// character sets) but no display.
#include <gtest/gtest.h>
#include <wx/init.h>

#include <cstdio>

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
