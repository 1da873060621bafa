// The character sets `dictbuild --add -o SET` takes, run as the user runs
// it, and the viewer's model reading what it wrote: every set dictbuild
// accepts opens, under the name the viewer knows, and shows its letters as
// they were given; any other set is refused before anything is written.
#include "dictbuild_test_util.h"

#include "Charset.h"
#include "ConfigParser.h"
#include "DictionaryModel.h"
#include "tool_process.h"

using namespace dictbuild_test;

namespace {

// A letter of set past ASCII, in UTF-8: the byte the build must write for
// it, which the model must show as that letter again. UTF-8 takes any.
std::string LetterOf(const std::string &set)
{
    const ByteCharacters *codes = CharactersOfBytes(set);
    if (codes == nullptr)
        return "\u00E9";
    for (int i = 0; i < 128; i++) {
        const uint32_t cp = (*codes)[size_t(0x80 + (0x69 + i) % 128)];  // byte 0xE9 first
        if (cp != kNoCharacter && cp > 0xA0)
            return wxString(wxUniChar(cp)).utf8_string();
    }
    return std::string();
}

// Runs dictbuild --add into home, as a user would.
ToolProcess AddDictionary(const TempDir &dir, const std::string &set, const std::string &text)
{
    WriteFile(dir / "in.tab", text);
    return ToolProcess(DICTBUILD_EXE, {"-q", "--add=D", "--folder", dir / "home", "-l", "cs", "-o", set, dir / "in.tab"});
}

TEST(OutputCharset, EverySetDictbuildTakesOpensInTheViewerUnderItsName)
{
    const std::pair<const char *, const char *> sets[] = {
        {"UTF-8", "UTF-8"},        {"utf8", "UTF-8"},           {"US-ASCII", "US-ASCII"},
        {"ascii", "US-ASCII"},     {"latin2", "ISO-8859-2"},     {"ISO_8859-2", "ISO-8859-2"},
        {"iso8859-2", "ISO-8859-2"}, {"CP1250", "windows-1250"}, {"KOI8-R", "KOI8-R"},
        {"koi8-u", "KOI8-U"},      {"ISO-8859-1", "ISO-8859-1"}, {"ISO-8859-3", "ISO-8859-3"},
        {"ISO-8859-4", "ISO-8859-4"}, {"ISO-8859-5", "ISO-8859-5"}, {"ISO-8859-6", "ISO-8859-6"},
        {"ISO-8859-7", "ISO-8859-7"}, {"ISO-8859-8", "ISO-8859-8"}, {"ISO-8859-9", "ISO-8859-9"},
        {"ISO-8859-10", "ISO-8859-10"}, {"ISO-8859-11", "ISO-8859-11"}, {"ISO-8859-13", "ISO-8859-13"},
        {"ISO-8859-14", "ISO-8859-14"}, {"ISO-8859-15", "ISO-8859-15"}, {"windows-1251", "windows-1251"},
        {"windows-1252", "windows-1252"}, {"windows-1253", "windows-1253"}, {"windows-1254", "windows-1254"},
        {"windows-1255", "windows-1255"}, {"windows-1256", "windows-1256"}, {"windows-1257", "windows-1257"},
        {"windows-1258", "windows-1258"},
    };
    for (const auto &[given, canonical] : sets) {
        SCOPED_TRACE(given);
        TempDir dir;
        // US-ASCII has no letter past ASCII: the viewer shows such a byte
        // as ISO-8859-1 does, and dictbuild transliterates "é".
        const bool ascii = std::string(canonical) == "US-ASCII";
        const std::string letter = ascii ? "\u00E9" : LetterOf(canonical);
        ToolProcess run = AddDictionary(dir, given, "slovo\tx" + letter + "\n");
        ASSERT_EQ(run.Wait(), DICTBUILD_OK) << run.err();

        const ConfigFile config = ParseConfig(ReadFile(dir / "home/Quillo.ini"), false);
        ASSERT_EQ(config.dictionaries.size(), 1u);
        DictionaryDescriptor d = config.dictionaries[0];
        EXPECT_EQ(d.charset, canonical);
        d.basePath = dir / ("home/" + d.basePath);
        d.collationPath = dir / ("home/" + d.collationPath);
        DictionaryModel model;
        ASSERT_TRUE(model.LoadDictionary(d));
        ASSERT_EQ(model.rowCount, 1);
        EXPECT_EQ(model.FindRow("slovo"), 0);
        EXPECT_EQ(model.CellValue(0, 1).utf8_string(), "x" + (ascii ? std::string("e") : letter));
    }
}

TEST(OutputCharset, SetsTheViewerCannotReadAreRefusedBeforeAnyWrite)
{
    for (const char *set : {"ISO-8859-2//TRANSLIT", "GB18030", "EBCDIC-US", "SHIFT_JIS", "UTF-16", "ISO-8859-12",
                            "ISO-8859-16", "no-such-set"}) {
        SCOPED_TRACE(set);
        TempDir dir;
        ToolProcess run = AddDictionary(dir, set, "slovo\tx\n");
        EXPECT_EQ(run.Wait(), DICTBUILD_FAILED);
        EXPECT_EQ(run.err(), "dictbuild: the viewer cannot read the character set " + std::string(set) +
                                 ": give one of " + SupportedCharsets() + "\n");
        EXPECT_FALSE(Exists(dir / "home"));
    }
}

}  // namespace
