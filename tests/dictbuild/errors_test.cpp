// The command line: usage, errors with their exit statuses and messages, and
// the character set handling.
#include "dictbuild_test_util.h"
#include "dictzip_fixture.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "charset.h"

using namespace dictbuild_test;

namespace {

// Feeds small dictionaries and collation tables, good and damaged, to dictbuild and checks the
// exit status, the text on standard error or output and the files left behind. Most tests write
// their inputs into a temporary folder, call the command line in process through Main and read the
// results back; one calls DictBuildRun directly and one starts the real executable through the
// shell. Tables of cases drive the repetitive checks, ErrorCase rows being the widest of them.
// Where a test makes several runs in one folder, later runs reuse the names of earlier ones, so
// the order of the steps matters there.
struct ErrorCase {
    const char *name;
    std::string input;                // written to in.tab unless empty
    // Since empty means the English table, a row that wants a table without entries has to give a
    // blank line, "\n", instead.
    std::string table;                // written to table unless empty; else the English table
    std::vector<std::string> options;
    int status;
    std::string message;              // expected in standard error
    // The input is written under this name as well. The default lets rows leave the field out;
    // only the dictd rows set it, because there the name decides how the input is read.
    std::string file = "in.tab";      // the input's name, given as the operand
};

TEST(Errors, ExitStatusAndMessage)
{
    const std::string goodTable = "a\t1\nb\t2\nc\t3\n";
    const ErrorCase cases[] = {
        {"missing input", "", "", {}, DICTBUILD_FAILED, "cannot open dictionary"},
        {"line without tab", "a\tx\nb y\nc\tz\nd\n", "", {}, DICTBUILD_FAILED,
         "in.tab:2: no tab between headword and translation\n"},
        {"malformed counted", "a\tx\nb y\nc\tz\nd\n", "", {}, DICTBUILD_FAILED,
         "2 malformed lines in"},
        {"empty headword", " \tx\n", "", {}, DICTBUILD_FAILED, "in.tab:1: empty headword"},
        {"invalid input text", "a\tx\nb\t\xff\xfe\n", "", {}, DICTBUILD_FAILED, "in.tab:2: not valid UTF-8 text"},
        {"no entries", "\n\n", "", {}, DICTBUILD_FAILED, "no entries in"},
        {"code above 254", "a\tx\n", "a\t1\nb\t300\n", {}, DICTBUILD_FAILED,
         "table:2: code \"300\" is not a number from 1 to 254"},
        {"code 0", "a\tx\n", "a\t0\n", {}, DICTBUILD_FAILED, "table:1: code \"0\" is not"},
        {"code not a number", "a\tx\n", "a\tx1\n", {}, DICTBUILD_FAILED, "table:1: code \"x1\" is not"},
        {"table line without tab", "a\tx\n", "a\t1\nb\n", {}, DICTBUILD_FAILED, "table:2: no tab between unit and code"},
        {"empty table", "a\tx\n", "\n", {}, DICTBUILD_FAILED, "collation table"},
        {"table line too long", "a\tx\n", "a\t1\nb\t" + std::string(97, ' ') + "2\n", {}, DICTBUILD_FAILED,
         "table:2: a line must be at most 98 bytes"},
        // A table plainly in another set than the output is refused, both named.
        {"UTF-8 table, 8-bit output", "a\tx\n", "a\t1\n\u010d\t2\n", {"-o", "ISO-8859-2"}, DICTBUILD_FAILED,
         "table is in UTF-8, not in the output set ISO-8859-2"},
        {"8-bit table, UTF-8 output", "a\tx\n", "a\t1\n\xe8\t2\n", {}, DICTBUILD_FAILED,
         "table is in an 8-bit character set, not in the output set UTF-8"},
        {"language and a table", "a\tx\n", goodTable, {"-l", "cs"}, DICTBUILD_USAGE,
         "(--language takes the place of TABLE)"},
        {"unknown charset", "a\tx\n", goodTable, {"-o", "NO-SUCH-SET"}, DICTBUILD_FAILED,
         "the viewer cannot read the character set NO-SUCH-SET: give one of UTF-8, "},
        {"output folder missing", "a\tx\n", goodTable, {"--base-in-missing-folder"}, DICTBUILD_FAILED,
         "cannot write"},
        {"unknown option", "a\tx\n", goodTable, {"--frobnicate"}, DICTBUILD_USAGE,
         "unrecognized option '--frobnicate'\nTry 'dictbuild --help'"},
        {"unknown short option", "a\tx\n", goodTable, {"-z"}, DICTBUILD_USAGE, "invalid option -- 'z'"},
        {"unknown format", "a\tx\n", goodTable, {"--format=csv"}, DICTBUILD_USAGE, "unknown format 'csv'"},
        {"option without value", "a\tx\n", goodTable, {"--output-charset"}, DICTBUILD_USAGE,
         "option '--output-charset' requires an argument"},
        // The index is the file the user names; its text is looked for beside it.
        {"missing dictd index", "", "", {}, DICTBUILD_FAILED, "words.index: No such file", "words.index"},
        {"dictd text without its index", "cat\n", "", {}, DICTBUILD_FAILED, "words.index: No such file",
         "words.dict"},
        {"dictd index without its text", "cat\tA\tE\n", "", {}, DICTBUILD_FAILED,
         "words.dict or ", "words.index"},
    };
    // A new folder for each row keeps the output check at the end honest: a file found there can
    // only come from this row's run.
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // With no text the file is not created at all, which is what the rows about missing files
        // rely on.
        if (!c.input.empty())
            WriteFile(dir / c.file, c.input);
        std::string table = LangTable("en-utf8");
        if (!c.table.empty()) {
            table = dir / "table";
            WriteFile(table, c.table);
        }
        std::vector<std::string> args;
        std::string base = dir / "out";
        for (const std::string &o : c.options) {
            // This word is a mark for the loop and never reaches dictbuild. It moves the base into
            // a folder that does not exist, whose path is known only once the temporary folder has
            // been made.
            if (o == "--base-in-missing-folder")
                base = dir / "no/such/folder/out";
            else
                args.push_back(o);
        }
        // An option tested for its missing value must be the last argument. If the operands
        // followed, the input's path would be taken as the value of --output-charset and the error
        // would not arise.
        if (c.options.empty() || c.options.back() != "--output-charset") {
            args.push_back(dir / c.file);
            args.push_back(table);
            args.push_back(base);
        }
        CliRun r = Main(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(Exists(dir / "out.txt")) << "a failed run writes nothing";
        EXPECT_FALSE(Exists(dir / "out.ind"));
    }
}

// With -k the bad line is still reported by its number, but the run succeeds and the remaining
// entries are written. They come out as a, b although the input has b first, so the sorting was
// not skipped either.
TEST(Errors, KeepGoingLeavesMalformedLinesOutAndSaysSo)
{
    TempDir dir;
    WriteFile(dir / "in.tab", "b\ty\nno tab here\na\tx\n");
    CliRun r = Main({"-k", dir / "in.tab", LangTable("en-utf8"), dir / "out"});
    EXPECT_EQ(r.status, DICTBUILD_OK) << r.err;
    EXPECT_EQ(ReadFile(dir / "out.txt"), "a\tx\nb\ty\n");
    EXPECT_NE(r.err.find("in.tab:2: no tab between headword and translation"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("warning: 1 malformed line left out"), std::string::npos) << r.err;
}

TEST(Errors, ManyMalformedLinesAreSummed)
{
    TempDir dir;
    std::string input = "a\tx\n";
    for (int i = 0; i < 25; i++)
        input += "bad\n";
    WriteFile(dir / "in.tab", input);
    CliRun r = Main({dir / "in.tab", LangTable("en-utf8"), dir / "out"});
    EXPECT_EQ(r.status, DICTBUILD_FAILED);
    EXPECT_NE(r.err.find("in.tab:11: no tab"), std::string::npos);
    EXPECT_EQ(r.err.find("in.tab:12: no tab"), std::string::npos) << "only the first ten are told";
    EXPECT_NE(r.err.find("... and 15 more"), std::string::npos);
    EXPECT_NE(r.err.find("25 malformed lines"), std::string::npos);
}

// Messages about damaged inputs and unusable sets name the file at fault
// and what is wrong with it, not a descriptor or a table the run made.
TEST(Errors, MessagesNameTheFileAndTheCause)
{
    TempDir dir;
    const std::string body = "apple\nfruit\n";
    // Three copies of the 12-byte body make 36 bytes, cut into chunks of 8, 8, 8, 8 and 4. Only
    // the first half of the resulting file is written, so its compressed data stops before the
    // end.
    const std::string dz = Dictzip(body + body + body, 8, false, true);
    WriteFile(dir / "dz.dict.dz", dz.substr(0, dz.size() / 2));
    WriteFile(dir / "dz.index", "apple\tA\tL\n");
    WriteFile(dir / "in.tab", "a\tx\n");
    // A StarDict index entry is a word, a NUL, then offset and size as 32-bit big-endian numbers.
    // "apple" is 0 and 5, exactly the five bytes of bo.dict; "bad" starts at 0x64 = 100, far past
    // them. The explicit lengths are needed because a plain literal would end at its first NUL.
    std::string idx = std::string("apple\0", 6) + std::string("\0\0\0\0\0\0\0\x05", 8) +
                      std::string("bad\0", 4) + std::string("\0\0\0\x64\0\0\0\x05", 8);
    WriteFile(dir / "bo.dict", "fruit");
    WriteFile(dir / "bo.idx", idx);
    // The size is taken from the index just built, so the .ifo agrees with it and the entry
    // outside the text is the only thing wrong with this dictionary.
    WriteFile(dir / "bo.ifo", "StarDict's dict ifo file\nversion=2.4.2\nwordcount=2\nidxfilesize=" +
                                  std::to_string(idx.size()) + "\nbookname=bo\nsametypesequence=m\n");
    // The last two rows read the same StarDict files: the bad second entry fails the plain run,
    // and with -k it is left out and becomes a warning.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{dir / "dz.index"}, DICTBUILD_FAILED,
         "cannot read " + (dir / "dz.dict.dz") + ": the compressed text ends early (the file is cut short)"},
        {{"-o", "UTF-16", dir / "in.tab"}, DICTBUILD_FAILED,
         "the viewer cannot read the character set UTF-16: give one of UTF-8, "},
        {{dir / "bo.ifo"}, DICTBUILD_FAILED, (dir / "bo.idx") + ":2: entry lies outside " + (dir / "bo.dict")},
        {{"-k", dir / "bo.ifo"}, DICTBUILD_OK, "warning: 1 malformed entry left out"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = c.args;
        // The language stands in for the table operand, so a row gives just its own options and
        // the input, and the base is added last.
        args.insert(args.begin(), {"-l", "en"});
        args.push_back(dir / "out");
        CliRun r = Main(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST(Errors, DictdEntriesOutsideTheBodyAndBadIndexLines)
{
    TempDir dir;
    WriteFile(dir / "d.dict", "cat\nkočka\n");
    WriteFile(dir / "d.index", "cat\tA\tL\ndog\tB\tz\nbird\t!\tB\nfish\n");
    CliRun r = Main({dir / "d.index", LangTable("en-utf8"), dir / "out"});
    EXPECT_EQ(r.status, DICTBUILD_FAILED);
    EXPECT_NE(r.err.find("d.index:2: entry lies outside"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("d.index:3: not \"headword<TAB>offset<TAB>length\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("d.index:4: not"), std::string::npos) << r.err;

    WriteFile(dir / "z.index", "cat\tA\tL\n");
    // A gzip signature followed by bytes that are no dictzip file. The length of 11 keeps the NUL
    // in the fourth byte, at which the literal would otherwise end.
    WriteFile(dir / "z.dict.dz", std::string("\x1f\x8b\x08\x00garbage", 11));
    r = Main({dir / "z.index", LangTable("en-utf8"), dir / "out"});
    EXPECT_EQ(r.status, DICTBUILD_FAILED);
    EXPECT_NE(r.err.find("cannot read " + (dir / "z.dict.dz")), std::string::npos) << r.err;

    // Pipes with no writer and devices are refused at once, not read.
    ASSERT_EQ(mkfifo((dir / "p.dict.dz").c_str(), 0600), 0);
    // The index itself is good, so the run gets as far as the text, and the pipe is the only text
    // there is for it. Further down the roles are swapped: q.index is the pipe and q.dict a
    // regular file.
    WriteFile(dir / "p.index", "cat\tA\tL\n");
    r = Main({dir / "p.index", LangTable("en-utf8"), dir / "out"});
    EXPECT_EQ(r.status, DICTBUILD_FAILED);
    EXPECT_NE(r.err.find("p.dict.dz: a pipe, not a regular file"), std::string::npos) << r.err;
    ASSERT_EQ(mkfifo((dir / "q.index").c_str(), 0600), 0);
    WriteFile(dir / "q.dict", "cat\n");
    r = Main({dir / "q.index", LangTable("en-utf8"), dir / "out"});
    EXPECT_EQ(r.status, DICTBUILD_FAILED);
    EXPECT_NE(r.err.find("q.index: a pipe, not a regular file"), std::string::npos) << r.err;
    // Reading /dev/zero would never come to an end. The symbolic link shows that the check looks
    // at what the name leads to, not at the link.
    ASSERT_EQ(symlink("/dev/zero", (dir / "z0.dict").c_str()), 0);
    WriteFile(dir / "z0.index", "cat\tA\tL\n");
    r = Main({dir / "z0.index", LangTable("en-utf8"), dir / "out"});
    EXPECT_EQ(r.status, DICTBUILD_FAILED);
    EXPECT_NE(r.err.find("z0.dict: a device, not a regular file"), std::string::npos) << r.err;
}

TEST(Errors, OutputPastThirtyTwoBitOffsets)
{
    TempDir dir;
    WriteFile(dir / "in.tab", "a\tx\nb\ty\nc\tz\n");
    BuildOptions opt;
    opt.input = dir / "in.tab";
    opt.table = LangTable("en-utf8");
    opt.base = dir / "out";
    std::string err;
    // Each line takes 4 bytes, so the entries start at 0, 4 and 8. The limit is itself an allowed
    // offset: 8 passes, 7 does not.
    opt.maxOffset = 8;  // "a\tx\n" and "b\ty\n" fit, "c" would start at 8
    EXPECT_TRUE(DictBuildRun(opt, nullptr, &err)) << err;
    opt.maxOffset = 7;
    EXPECT_FALSE(DictBuildRun(opt, nullptr, &err));
    EXPECT_NE(err.find("would need byte offsets past 7"), std::string::npos) << err;

    // Refused as soon as the lines read show it: four of a thousand (5 bytes
    // each; with three, the last might still start at 10).
    std::string many;
    for (int i = 0; i < 1000; i++)
        many += "w" + std::to_string(i) + "\tx\n";
    WriteFile(dir / "in.tab", many);
    // Four lines make 20 bytes, and whichever of them sorts last starts at 15, past the limit of
    // 10. The count in the report, which is filled in even though the run fails, shows that the
    // other 996 lines were not read.
    opt.maxOffset = 10;
    BuildReport report;
    EXPECT_FALSE(DictBuildRun(opt, &report, &err));
    EXPECT_NE(err.find("would need byte offsets past 10"), std::string::npos) << err;
    EXPECT_EQ(report.entriesRead, 4u);
}

TEST(Usage, HelpVersionAndOperands)
{
    CliRun r = Main({"--help"});
    EXPECT_EQ(r.status, DICTBUILD_OK);
    // rfind with position 0 can only match at the very start, so this asks whether the output
    // begins with the text. The checks of r.err below use the same form.
    EXPECT_EQ(r.out.rfind("Usage: dictbuild [OPTION]... INPUT TABLE BASE\n", 0), 0u);
    EXPECT_NE(r.out.find("SIGKILL cannot be caught\nand leaves them"), std::string::npos) << r.out;
    EXPECT_TRUE(r.err.empty());
    r = Main({"--version"});
    EXPECT_EQ(r.status, DICTBUILD_OK);
    EXPECT_NE(r.out.find("dictbuild"), std::string::npos);

    // None of these files is made here: the errors must come from the arguments alone. In the last
    // row the table would go to base.txt, which is also the text file that the base "base" stands
    // for.
    const struct {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{}, "dictbuild: missing operands\nTry 'dictbuild --help' for more information.\n"},
        {{"in"}, "dictbuild: missing operand after 'in'\n"},
        {{"in", "table"}, "dictbuild: missing operand after 'table'\n"},
        {{"in", "table", "base", "more"}, "dictbuild: extra operand 'more'\n"},
        {{"--sind=yes", "in", "table", "base"}, "dictbuild: option '--sind' doesn't allow an argument\n"},
        {{"--write-table=base.txt", "in", "table", "base"},
         "dictbuild: --write-table=base.txt would overwrite base.txt\n"},
    };
    for (const auto &c : cases) {
        r = Main(c.args);
        EXPECT_EQ(r.status, DICTBUILD_USAGE);
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

// --language: the shipped table converted into the output set, and written
// for the viewer on request.
TEST(Charsets, LanguageTableIsConvertedIntoTheOutputSet)
{
    TempDir dir;
    WriteFile(dir / "in.tab", "\u010daj\ttea\nchata\tcottage\nhora\thill\n");
    CliRun r = Main({"-o", "ISO-8859-2", "-l", "cs", "--write-table=" + (dir / "lang.cs-iso8859-2"), dir / "in.tab",
                     dir / "out"});
    ASSERT_EQ(r.status, DICTBUILD_OK) << r.err;
    // Czech sorts ch as a unit of its own after h, so chata moves behind hora, though the input
    // has it before. A plain byte order would not give this result.
    EXPECT_EQ(ReadFile(dir / "out.txt"), Encode("čaj\ttea\nhora\thill\nchata\tcottage\n", "ISO-8859-2"));
    const std::string table = ReadFile(dir / "lang.cs-iso8859-2");
    EXPECT_NE(table.find("\xe8\t"), std::string::npos) << "č in ISO-8859-2";
    bool beyondAscii = false;
    // In UTF-8 the byte E8 opens a three-byte sequence, and a tab cannot continue one. A table
    // written without conversion would be well formed and fail here.
    EXPECT_FALSE(IsWellFormedUtf8(table, &beyondAscii));
    // The written table is one dictbuild takes as it is for that set.
    r = Main({"-o", "ISO-8859-2", dir / "in.tab", dir / "lang.cs-iso8859-2", dir / "again"});
    ASSERT_EQ(r.status, DICTBUILD_OK) << r.err;
    EXPECT_EQ(ReadFile(dir / "again.txt"), ReadFile(dir / "out.txt"));
    EXPECT_EQ(ReadFile(dir / "again.ind"), ReadFile(dir / "out.ind"));

    // A pipe with no writer is refused at once, not waited for.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    // The pipe is given as TABLE this time. This run and the next share the base "none", so the
    // last check of the test covers both.
    r = Main({dir / "in.tab", dir / "fifo", dir / "none"});
    EXPECT_EQ(r.status, DICTBUILD_FAILED);
    EXPECT_NE(r.err.find("cannot open collation table " + (dir / "fifo") + ": a pipe, not a regular file"),
              std::string::npos)
        << r.err;

    r = Main({"-l", "xx", dir / "in.tab", dir / "none"});
    EXPECT_EQ(r.status, DICTBUILD_FAILED);
    EXPECT_NE(r.err.find("no collation table for the language 'xx' (known: cs, de, en, es, fr, hu, it, nl, pl, pt, "
                         "sk, sv)"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(Exists(dir / "none.txt"));
}

// Without -o the output is UTF-8 and nothing is lost.
TEST(Charsets, DefaultOutputIsLosslessUtf8)
{
    TempDir dir;
    WriteFile(dir / "in.tab", "museum\t/mju\u02d0\u02c8zi\u02d0\u0259m/\nStra\u00dfe\t\u201estreet\u201c\n");
    CliRun r = Main({"-l", "en", dir / "in.tab", dir / "out"});
    ASSERT_EQ(r.status, DICTBUILD_OK) << r.err;
    // Warnings go to standard error, so its being empty shows that no character was reported as
    // changed.
    EXPECT_TRUE(r.err.empty()) << r.err;
    EXPECT_EQ(ReadFile(dir / "out.txt"), "museum\t/mju\u02d0\u02c8zi\u02d0\u0259m/\nStra\u00dfe\t\u201estreet\u201c\n");
}

TEST(Charsets, UnrepresentableTextIsCountedAndReported)
{
    TempDir dir;
    // Two curly quotes and a Greek letter have no place in ISO-8859-1; the
    // German letters have.
    WriteFile(dir / "in.tab", "Straße\t\u201equote\u201c \u03b1\nÄrger\ttrouble\nzoo\tZoo\n");
    CliRun r = Main({"-o", "ISO-8859-1", dir / "in.tab", LangTable("de-iso8859-1"), dir / "out"});
    ASSERT_EQ(r.status, DICTBUILD_OK) << r.err;
    // The two quotes and the alpha make three, all in the first line, hence one entry. The letters
    // ß and Ä must not add to the count.
    EXPECT_NE(r.err.find("warning: 3 characters in 1 entry cannot be written in ISO-8859-1"), std::string::npos)
        << r.err;
    std::string text = ReadFile(dir / "out.txt");
    EXPECT_EQ(Lines(text)[0], Encode("Ärger\ttrouble", "ISO-8859-1"));
    // Seven bytes are the whole headword and its tab only if ß takes a single byte; in UTF-8 it
    // would take two.
    EXPECT_EQ(Lines(text)[1].substr(0, 7), Encode("Straße\t", "ISO-8859-1"));
    // Unconverted letters would show up here: in UTF-8 ß is C3 9F and Ä is C3 84, and both second
    // bytes fall into the range that is ruled out.
    for (unsigned char c : text)
        EXPECT_TRUE(c < 0x80 || c >= 0xA0) << "no UTF-8 bytes left";

    // Input in an 8-bit set, output in UTF-8: nothing lost, nothing said.
    WriteFile(dir / "l2.tab", Encode("čaj\ttea\nchata\tcottage\n", "ISO-8859-2"));
    r = Main({"-i", "ISO-8859-2", "-o", "UTF-8", dir / "l2.tab", LangTable("cs-utf8"), dir / "out"});
    ASSERT_EQ(r.status, DICTBUILD_OK) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    EXPECT_EQ(ReadFile(dir / "out.txt"), "čaj\ttea\nchata\tcottage\n");
}

// Letters an 8-bit set lacks are transliterated before anything becomes
// '?'; what is still lost is counted apart, and an entry whose headword
// would begin with '?' is left out rather than sorted among punctuation.
TEST(Charsets, LettersTheSetLacksAreTransliteratedFirst)
{
    TempDir dir;
    WriteFile(dir / "in.tab", "à la carte\tcrème\n日本\tJapan\nx\t日本\n");
    CliRun r = Main({"-o", "ISO-8859-2", "-l", "fr", dir / "in.tab", dir / "out"});
    ASSERT_EQ(r.status, DICTBUILD_OK) << r.err;
    EXPECT_EQ(ReadFile(dir / "out.txt"), "a la carte\tcreme\nx\t??\n");
    EXPECT_NE(r.err.find("warning: 4 characters in 2 entries cannot be written in ISO-8859-2: 2 transliterated, 2 "
                         "replaced by '?'\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("warning: 1 entry left out, its headword beginning with a character ISO-8859-2 cannot hold "
                         "(the first at " + (dir / "in.tab") + ":2)\n"),
              std::string::npos)
        << r.err;
    // --add says so in its summary too.
    r = Main({"--add=FR", "--folder", dir / "home", "-o", "latin2", "-l", "fr", dir / "in.tab"});
    ASSERT_EQ(r.status, DICTBUILD_OK) << r.err;
    EXPECT_NE(r.out.find("4 characters in 2 entries were not in ISO-8859-2 (2 transliterated, 2 replaced by '?')\n"
                         "dictbuild: 1 entry left out, its headword beginning with a character ISO-8859-2 lacks"),
              std::string::npos)
        << r.out;
}

TEST(Lines, LongTranslationsGoOnContinuationLinesAndControlCharactersFlattened)
{
    TempDir dir;
    std::string noSpaces, words;
    for (int i = 0; i < 600; i++)
        noSpaces += "č";  // two bytes each in UTF-8
    for (int i = 0; i < 400; i++)
        words += "word" + std::to_string(i) + (i % 7 == 0 ? "  " : " ");
    words += "end";
    // The three control characters, the last of them U+0085 with two bytes in UTF-8, must each
    // become one space. The second w entry shows that a headword that comes twice keeps its input
    // order, even behind an entry that fills several lines.
    WriteFile(dir / "in.tab", "a\t" + noSpaces + "\nb\tone\x0btwo\x01three\u0085four\nw\t" + words + "\nw\tnext\n");
    CliRun r = Main({"-o", "UTF-8", dir / "in.tab", LangTable("cs-utf8"), dir / "out"});
    ASSERT_EQ(r.status, DICTBUILD_OK) << r.err;
    // The text of a has 1200 bytes and needs one further line. That of w has 3151 and needs three,
    // since a line holds at most 998 bytes before its newline, headword and mark included.
    // Together that is 4 lines for 2 entries.
    EXPECT_NE(r.err.find("2 entries longer than a line of 999 bytes kept whole on 4 continuation lines"),
              std::string::npos)
        << r.err;
    // Splitting loses nothing, so the note about it must not be worded as a warning.
    EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;

    // Every line fits; a continuation line repeats the headword and is
    // marked in its third field; the pieces joined give the text back.
    std::map<std::string, std::string> joined;
    std::vector<std::string> lines = Lines(ReadFile(dir / "out.txt"));
    std::vector<std::string> headwords;
    for (const std::string &line : lines) {
        EXPECT_LT(line.size() + 1, 1000u);
        const size_t tab = line.find('\t');
        const std::string head = line.substr(0, tab);
        std::string text = line.substr(tab + 1);
        const bool continues = text.size() >= 2 && text.compare(text.size() - 2, 2, "\t+") == 0;
        if (continues) {
            // The last name recorded may already carry a "+", so only its beginning is compared.
            // For the third line of w it is "w+" against "w".
            ASSERT_EQ(headwords.back().substr(0, head.size()), head) << "a continuation line follows its entry";
            text.resize(text.size() - 2);
            joined[head] += text;
        } else if (!joined.count(head)) {
            // Only the first entry of a headword is kept. The later "next" of w is passed over
            // here, so the text joined from the long entry stays comparable with words.
            joined[head] = text;
        }
        // At a break between words the space has to open the following piece. The comparison with
        // words below then proves that none was dropped, the double ones included.
        EXPECT_NE(text.back(), ' ') << "no piece ends in white space a reader would trim";
        headwords.push_back(head + (continues ? "+" : ""));
    }
    EXPECT_EQ(joined["a"], noSpaces);
    EXPECT_EQ(joined["b"], "one two three four");
    EXPECT_EQ(joined["w"], words);
    // The final "w" without a mark is the entry "next", a new entry and not a fourth continuation.
    EXPECT_EQ(headwords, (std::vector<std::string>{"a", "a+", "b", "w", "w+", "w+", "w+", "w"}));
}

TEST(Executable, RunsAsACommand)
{
    TempDir dir;
    WriteFile(dir / "in.tab", "b\ty\na\tx\n");
    std::string cmd = std::string(DICTBUILD_EXE) + " " + (dir / "in.tab") + " " + LangTable("en-utf8") + " " +
                      (dir / "out") + " >" + (dir / "stdout") + " 2>" + (dir / "stderr");
    int st = std::system(cmd.c_str());
    // system() returns a wait status, not an exit status. WEXITSTATUS means something only once
    // WIFEXITED has shown that the shell ended normally.
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0);
    EXPECT_EQ(ReadFile(dir / "out.txt"), "a\tx\nb\ty\n");
    EXPECT_NE(ReadFile(dir / "stdout").find("2 written"), std::string::npos);

    cmd = std::string(DICTBUILD_EXE) + " 2>" + (dir / "stderr");
    st = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), DICTBUILD_USAGE);
    EXPECT_EQ(ReadFile(dir / "stderr"), "dictbuild: missing operands\nTry 'dictbuild --help' for more information.\n");
}

}  // namespace

// An output that is an input, by its name, through a link or as a hard link,
// is refused with both named before anything is written; the input stays.
TEST(Errors, OutputOntoAnInputIsRefused)
{
    // Out of order and with an empty line in it, so a run that wrote its sorted result over this
    // file would be noticed.
    const std::string text = "b\ty\tthird\n\na\tx\n";
    const struct {
        const char *name;
        std::vector<std::string> args;  // in the folder; "T": the English table
        // A leading "=" asks for a hard link instead of a symbolic one; empty means no link.
        std::string link;               // made to point at words.txt first
        std::string message;
    } cases[] = {
        {"base names the input", {"-k", "-l", "en", "words.txt", "words"}, "", "cannot write words.txt over the input words.txt"},
        {"symbolic link", {"-l", "en", "words.txt", "out"}, "out.ind", "cannot write out.ind over the input words.txt"},
        {"hard link", {"-l", "en", "words.txt", "out"}, "=out.txt", "cannot write out.txt over the input words.txt"},
        {"table as output", {"words.txt", "t.ind", "t"}, "", "cannot write t.ind over the input t.ind"},
        {"--write-table onto the input", {"-l", "en", "--write-table=words.txt", "words.txt", "out"}, "",
         "cannot write words.txt over the input words.txt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Relative names keep the expected messages free of the temporary path. Declared after
        // dir, this object is destroyed before it.
        WorkingDirectory cd(dir.path());
        WriteFile("words.txt", text);
        std::string table = ReadFile(LangTable("en-utf8"));
        WriteFile("t.ind", table);
        if (!c.link.empty()) {
            const bool hard = c.link[0] == '=';
            const std::string name = c.link.substr(hard ? 1 : 0);
            ASSERT_EQ(hard ? link("words.txt", name.c_str()) : symlink("words.txt", name.c_str()), 0);
        }
        // Taken after the link is made, so that the link belongs to the expected names. The
        // comparison at the end then rules out any new file, including the other output, whose
        // name is not in conflict.
        std::vector<std::string> before = dir.Names();
        CliRun r = Main(c.args);
        EXPECT_EQ(r.status, DICTBUILD_FAILED);
        // The whole of standard error is compared, not a part: the refusal must be the only thing
        // said.
        EXPECT_EQ(r.err, "dictbuild: " + c.message + "\n");
        EXPECT_EQ(ReadFile("words.txt"), text);
        EXPECT_EQ(ReadFile("t.ind"), table);
        EXPECT_EQ(dir.Names(), before);
    }
}
