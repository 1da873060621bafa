// The quillo command's arguments, parsed before any toolkit starts.
#include "CommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLine, ArgumentsBecomeOneRequest)
{
    struct Case {
        std::vector<std::string> args;
        std::string word;
        bool selection, scan;
        std::string error;
    };
    // After "--" an option is plain text, so "--scan" and "-ing" are joined by a space into the
    // word. The "--selection owl" row shows that an error does not clear what was parsed: the word
    // and the selection flag are still expected beside the message.
    const Case cases[] = {
        {{}, "", false, false, ""},
        {{"Haus"}, "Haus", false, false, ""},
        {{"New", "York"}, "New York", false, false, ""},  // the shell split it
        {{"--scan", "owl"}, "owl", false, true, ""},
        {{"--selection", "--scan"}, "", true, true, ""},
        {{"--", "--scan", "-ing"}, "--scan -ing", false, false, ""},
        {{"-"}, "-", false, false, ""},
        {{"--selection", "owl"}, "owl", true, false, "--selection takes no word"},
        {{"--sacn"}, "", false, false, "unknown option --sacn"},
    };
    for (const Case &c : cases) {
        // Puts the arguments into each failure message, since the checks below would not say which
        // row they belong to.
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const StartRequest r = ParseCommandLine(c.args);
        EXPECT_EQ(r.word, c.word);
        EXPECT_EQ(r.selection, c.selection);
        EXPECT_EQ(r.scan, c.scan);
        EXPECT_EQ(r.error, c.error);
    }
    EXPECT_TRUE(ParseCommandLine({"--help"}).help);
}
