// The input formats on small fixtures: tab-separated text, dictd (plain and
// gzip-compressed) and Ding.
#include "dictbuild_test_util.h"
#include "dictzip_fixture.h"

#include <zlib.h>

#include "big_buffer.h"
#include "ding_forms.h"

using namespace dictbuild_test;

namespace {

// Builds input with the English UTF-8 table; returns the text written.
std::string Build(const TempDir &dir, const std::string &input, InputFormat format, bool reverse = false,
                  BuildReport *report = nullptr)
{
    // The output base is always "out" in dir, so a second call on the same TempDir writes over the
    // first result; compare the returned text before building again.
    BuildOptions opt;
    opt.input = input;
    opt.table = LangTable("en-utf8");
    opt.base = dir / "out";
    opt.format = format;
    opt.outputCharset = "UTF-8";
    opt.reverse = reverse;
    std::string err;
    // EXPECT, not ASSERT: ASSERT returns without a value, which a function returning a string does
    // not allow. After a failed build the caller's own comparison still runs and may report a
    // second failure.
    EXPECT_TRUE(DictBuildRun(opt, report, &err)) << err;
    return ReadFile(dir / "out.txt");
}

TEST(TabFormat, KeepsHeadwordAndTranslationOnly)
{
    TempDir dir;
    // One oddity a line: a byte order mark and CRLF, an empty line, blanks around both fields, an
    // empty translation, a missing final newline.
    WriteFile(dir / "in.tab",
              "\xEF\xBB\xBF"
              "dog\tpes\tnote to drop\r\n"
              "\n"
              "  cat \t kočka \n"
              "bird\t\n"
              "ant\tmravenec");  // no final newline
    // The lines come out sorted by headword. "dog\tpes\tnote to drop\r\n" loses its third field
    // and the carriage return, and "bird" keeps its tab although nothing follows it.
    EXPECT_EQ(Build(dir, dir / "in.tab", InputFormat::Tab), "ant\tmravenec\nbird\t\ncat\tkočka\ndog\tpes\n");
}

TEST(DingFormat, EachRelatedEntryBecomesALine)
{
    TempDir dir;
    // The parts between bars pair up by position across " :: ": the first line gives Aal with eel
    // and Aale with eels. A semicolon splits nothing, and the "#" line yields no entry even though
    // it holds " :: ".
    WriteFile(dir / "de-en",
              "# Version :: test\n"
              "Aal {m} | Aale {pl} :: eel | eels\n"
              "Haus {n} [arch.] :: house; home\n"
              "\n"
              "Zug {m}; Bahn {f} :: train\n"
              " | Zug {m} ::  | train\n");  // an empty part, as in the packaged list
    // Checked apart from the build below, which passes Guess and so depends on this answer.
    EXPECT_EQ(GuessFormat(dir / "de-en"), InputFormat::Ding);
    BuildReport report;
    EXPECT_EQ(Build(dir, dir / "de-en", InputFormat::Guess, false, &report),
              "Aal {m}\teel\nAale {pl}\teels\nHaus {n} [arch.]\thouse; home\nZug {m}\ttrain\n"
              "Zug {m}; Bahn {f}\ttrain\n");
    // Two pairs from the Aal line and one from each of the next two make four; the last line adds
    // "Zug {m}" with train as the fifth. Its empty first part is counted in emptyParts instead and
    // gets the one warning.
    EXPECT_EQ(report.entriesRead, 5u);
    EXPECT_EQ(report.emptyParts, 1u);
    EXPECT_EQ(report.messages, std::vector<std::string>{"warning: 1 part with nothing before \" :: \" left out"});
    // Reversed, the English side becomes the headword and sets the order, so both train lines stay
    // and neither replaces the other.
    EXPECT_EQ(Build(dir, dir / "de-en", InputFormat::Ding, true),
              "eel\tAal {m}\neels\tAale {pl}\nhouse; home\tHaus {n} [arch.]\ntrain\tZug {m}; Bahn {f}\n"
              "train\tZug {m}\n");
}

TEST(DingFormat, KeepsTheFormsALineNamesForItsHeadword)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // Each wanted pair is a form and the headword it leads back to. Pronouns and "am" fall away
    // ("er/sie geht" gives geht), phrases give nothing, and a later part with its own gender, such
    // as Reihenhaus, is no form of Haus. Headwords joined by semicolons pair with their plurals by
    // position: Augen with Auge, Ösen with Öse. A headword of several words gets no forms.
    const std::vector<std::pair<std::string, Pairs>> cases = {
        {"Maus {f} | Mäuse {pl}", {{"Mäuse", "Maus"}}},
        {"Mann {m} | Männer {pl} | der rechte Mann am rechten Platz | an den Mann bringen", {{"Männer", "Mann"}}},
        {"Haus {n} | Häuser {pl} | Reihenhaus {n} | Reihenhäuser {pl}", {{"Häuser", "Haus"}}},
        {"gehen {vi} | gehend | gegangen | er/sie geht | ich/er/sie ging | er/sie ist/war gegangen | "
         "Gehen wir!; Lass uns gehen!",
         {{"gehend", "gehen"}, {"gegangen", "gehen"}, {"geht", "gehen"}, {"ging", "gehen"}, {"gegangen", "gehen"}}},
        {"groß {adj} | größer | am größten", {{"größer", "groß"}, {"größten", "groß"}}},
        {"Auge {n}; Öse {f} | Augen {pl}; Ösen {pl}", {{"Augen", "Auge"}, {"Ösen", "Öse"}}},
        {"Haus {n} [arch.]", {}},
        {"in Anspruch nehmen {vt} | in Anspruch nehmend", {}},
    };
    // The comparison covers order and repeats: gegangen is wanted twice for gehen, once from the
    // participle and once from "er/sie ist/war gegangen".
    for (const auto &[side, want] : cases)
        EXPECT_EQ(DingLineForms(side), want) << side;

    TempDir dir;
    // The lines are out of order on purpose, so that the sorting of the forms file shows.
    WriteFile(dir / "de-en", "Maus {f} | Mäuse {pl} :: mouse | mice\ngehen {vi} | ging :: to go | went\n"
                             "Laus {f} | Läuse {pl} :: louse | lice\n");
    Build(dir, dir / "de-en", InputFormat::Ding);
    // The forms go to a file beside the text, sorted with capitals before small letters: Läuse and
    // Mäuse come before ging, although ging is read second.
    EXPECT_EQ(ReadFile(dir / "out.forms"), "Läuse\tLaus\nMäuse\tMaus\nging\tgehen\n");
}

TEST(DictdFormat, NumbersUseTheDictdAlphabet)
{
    // Digits are base 64, the most significant first: "BA" is 1*64 + 0 = 64, and "zN" is 51*64 +
    // 13 = 3277. An empty text and characters outside the alphabet are refused. Eleven digits are
    // refused even when all stand for zero, since 11*6 = 66 bits may exceed a uint64_t.
    const struct {
        const char *text;
        bool ok;
        uint64_t value;
    } cases[] = {{"A", true, 0},       {"B", true, 1},   {"BA", true, 64}, {"/", true, 63},
                 {"zN", true, 3277},   {"+", true, 62},  {"9", true, 61},  {"", false, 0},
                 {"A=", false, 0},     {"A B", false, 0}, {"AAAAAAAAAAA", false, 0}};
    for (const auto &c : cases) {
        // No case expects 99, so a decoder that returned true without storing a value would fail,
        // even for "A", which is zero. After a refusal the value is not looked at.
        uint64_t v = 99;
        EXPECT_EQ(DecodeDictdNumber(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(DictdFormat, BodiesBecomeOneLine)
{
    // A first line that repeats the headword is dropped, and the note or pronunciation on it moves
    // behind the translation. Other lines are trimmed and joined with "; ". With an empty headword
    // the article must supply the name: a sign standing alone, in parentheses or between commas.
    // If the first line holds more than that name and its notes, it stays in the text, as with
    // "$".
    const struct {
        const char *headword, *body, *expectedHeadword, *expected;
    } cases[] = {
        {"cat", "cat\nkočka\n", "cat", "kočka"},                         // the headword's own line dropped
        {"cat", "cat <n>\nkočka\n", "cat", "kočka <n>"},                 // its note kept
        {"cat", "Cat\n  kočka\n\n  kocour\n", "Cat", "kočka; kocour"},  // the body's spelling; lines joined
        {"freeandeasy", "free-and-easy <adj>\nbezstarostný\n", "free-and-easy", "bezstarostný <adj>"},
        {"rock n roll", "rock 'n' roll\nrokenrol\n", "rock 'n' roll", "rokenrol"},
        {"café", "café\nkavárna\n", "café", "kavárna"},
        {"cat", "catalogue\nkatalog\n", "cat", "catalogue; katalog"},      // a longer word is no repetition
        {"cat", "kočka\tdomácí\r\n", "cat", "kočka domácí"},              // no tab survives
        {"cat", "cat\nkočka domácí\tmourovatá\vnebo\fkocour\r\n", "cat", "kočka domácí mourovatá nebo kocour"},
        {"cat", "cat\n", "cat", ""},
        // A headword the index folded to nothing: the packaged articles'.
        {"", "- <n>\npomlčka\n", "-", "pomlčka <n>"},
        {"", "-\n-\n", "-", "-"},
        {"", "?\nNational Institute\n", "?", "National Institute"},
        {"", "Dollar-Zeichen /dɔl/ ($) <n>\ndollar sign\n", "$", "Dollar-Zeichen /dɔl/ ($) <n>; dollar sign"},
        {"", "Smiley (:-)) <masc>\n smiley\n", ":-)", "Smiley (:-)) <masc>; smiley"},
        {"", "Paragraph (§) <masc>\nsection\n", "§", "Paragraph (§) <masc>; section"},
        {"", "Katze <f>\ncat\n", "", "Katze <f>; cat"},  // names none
        // Names separated by commas, notes left out; letters of any script.
        {"", "pero, . /pˈeɾo/ <conj>\nsondern\n", ".", "pero, . /pˈeɾo/ <conj>; sondern"},
        {"", "〃, おなじ /o/\nditto mark\n", "〃",
         "〃, おなじ /o/; ditto mark"},
        {"", "中黒 /t/, ・ /d/\ndot\n", "・",
         "中黒 /t/, ・ /d/; dot"},
        {"", " /aʁobˈaz/\na lostek\n", "", "/aʁobˈaz/; a lostek"},  // names none
        // A letter that dictd folded all the same.
        {"", "ẞ /ˈɛs/ <letter, neut>\nGroß-ß\n", "ẞ", "Groß-ß /ˈɛs/ <letter, neut>"},
        {"", ",\nsobremanera\n", ",", "sobremanera"},
    };
    for (const auto &c : cases) {
        // The headword goes in as the index gives it and may come back changed, so it needs a
        // writable copy for each case.
        std::string headword = c.headword;
        EXPECT_EQ(FlattenDictdBody(&headword, c.body), c.expected) << c.body;
        EXPECT_EQ(headword, c.expectedHeadword) << c.body;
    }
}

TEST(DictdFormat, RepeatedEmptyHeadwordsTakeTheArticlesNamesInTurn)
{
    // dictd lists "→, ←, ↑" three times under an empty headword.
    const std::string body = " [ichi1]  矢印 /y/, →, ←,  [ichi1] "
                             "↑ <n>\narrow\n";
    // Names made of letters, here 矢印, are passed over, as the index would have kept those itself.
    // Three signs remain, so the fourth repeat finds no name and leaves the headword empty.
    const char *expected[] = {"→", "←", "↑", ""};
    for (size_t repeat = 0; repeat < 4; repeat++) {
        // Declared inside the loop so that each call starts from an empty headword; a name left
        // from the previous repeat would count as one the index gave.
        std::string headword;
        FlattenDictdBody(&headword, body, repeat);
        EXPECT_EQ(headword, expected[repeat]) << repeat;
    }
}

// A dictd pair: an index of base-64 offsets into the body file.
struct DictdFixture {
    std::string index, body;
    void Add(const std::string &headword, const std::string &text)
    {
        // The do-while writes a digit even for zero, so offset 0 becomes "A" and not an empty
        // field, which DecodeDictdNumber refuses. Digits are put in at the front: 64 gives "A"
        // first, then "B" before it, hence "BA".
        auto b64 = [](uint64_t v) {
            const char *digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
            std::string s;
            do {
                s.insert(s.begin(), digits[v % 64]);
                v /= 64;
            } while (v != 0);
            return s;
        };
        // The offset is the body's size before the text is appended, so this line must come before
        // the next one. In SmallDictd the first article takes 39 bytes and "dog <n>\npes\n" 12, so
        // the index line for dog is "dog\tn\tM".
        index += headword + "\t" + b64(body.size()) + "\t" + b64(text.size()) + "\n";
        body += text;
    }
};

DictdFixture SmallDictd()
{
    DictdFixture f;
    // An entry about the database itself, not a word: the build leaves it out and counts it in
    // skipped.
    f.Add("00databaseshort", "00-database-short\n     Test dictionary\n");
    f.Add("dog", "dog <n>\npes\n");
    f.Add("cat", "cat\nkočka\n kocour\n");
    f.Add("ant", "ant\nmravenec\n");
    // A second article under the same headword must stay a line of its own and not be merged with
    // the first.
    f.Add("cat", "cat <v>\nzvracet\n");
    return f;
}

const char kSmallDictdText[] = "ant\tmravenec\ncat\tkočka; kocour\ncat\tzvracet <v>\ndog\tpes <n>\n";

TEST(DictdFormat, ReadsPlainAndCompressedBodies)
{
    TempDir dir;
    DictdFixture f = SmallDictd();
    WriteFile(dir / "plain.index", f.index);
    WriteFile(dir / "plain.dict", f.body);
    WriteFile(dir / "packed.index", f.index);
    // gzopen writes ordinary gzip without dictzip's chunk table, so this covers the path that
    // reads the body as one stream.
    gzFile gz = gzopen((dir / "packed.dict.dz").c_str(), "wb");
    ASSERT_NE(gz, nullptr);
    ASSERT_EQ(gzwrite(gz, f.body.data(), unsigned(f.body.size())), int(f.body.size()));
    // gzclose flushes what zlib still holds and writes the trailer; the file is not complete until
    // it returns.
    ASSERT_EQ(gzclose(gz), Z_OK);
    // Named as compressed but plain: read all the same, with a warning.
    WriteFile(dir / "mislabelled.index", f.index);
    WriteFile(dir / "mislabelled.dict.dz", f.body);

    // The index, the body and the bare stem must all lead to the same pair of files, so one
    // expected text serves for all seven.
    for (const std::string &input : {dir / "plain.index", dir / "plain", dir / "plain.dict", dir / "packed.index",
                                     dir / "packed.dict.dz", dir / "packed", dir / "mislabelled"}) {
        SCOPED_TRACE(input);
        BuildReport report;
        EXPECT_EQ(Build(dir, input, InputFormat::Guess, false, &report), kSmallDictdText);
        EXPECT_EQ(report.skipped, 1u);
        EXPECT_EQ(report.entriesWritten, 4u);
        // The warning is wanted for the mislabelled pair alone; the other inputs must give no
        // message at all.
        const std::vector<std::string> warnings =
            input == dir / "mislabelled"
                ? std::vector<std::string>{"warning: " + (dir / "mislabelled.dict.dz") +
                                           " is not compressed: read as plain text"}
                : std::vector<std::string>{};
        EXPECT_EQ(report.messages, warnings);
    }
}

TEST(DictdFormat, ArticlesNamingNoHeadwordAreLeftOutAndCounted)
{
    TempDir dir;
    DictdFixture f;
    f.Add("", "→, ← <n>\narrow\n");
    // Doubled while the index holds just the arrow article, so that line alone is repeated and
    // both copies point at the same bytes of the body. The articles added later are listed once.
    f.index += f.index;  // the index names the article once for each arrow
    f.Add("", " /aʁobˈaz/\na lostek\n");
    f.Add("dog", "dog\npes\n");
    WriteFile(dir / "u.index", f.index);
    WriteFile(dir / "u.dict", f.body);
    // Which name an article gets depends on how many times it was listed before, so the count must
    // also hold when the index is split among threads.
    for (unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(threads);
        // Filled in by hand because Build has no parameter for the number of threads.
        BuildOptions opt;
        opt.input = dir / "u.index";
        opt.table = LangTable("en-utf8");
        opt.base = dir / "out";
        opt.outputCharset = "UTF-8";
        opt.threads = threads;
        BuildReport report;
        std::string err;
        ASSERT_TRUE(DictBuildRun(opt, &report, &err)) << err;
        // Four index lines give three entries: the two arrow lines take one arrow each, dog keeps
        // its name, and the article holding just a pronunciation is the one counted in unnamed.
        EXPECT_EQ(Headwords(ReadFile(dir / "out.txt")),
                  (std::vector<std::string>{"dog", "→", "←"}));
        EXPECT_EQ(report.unnamed, 1u);
        EXPECT_EQ(report.messages, std::vector<std::string>{"warning: 1 article naming no headword left out"});
    }
}

TEST(DictdFormat, DictzipChunksInflateToTheWholeBody)
{
    TempDir dir;
    DictdFixture f = SmallDictd();
    WriteFile(dir / "c.index", f.index);
    // The body is 99 bytes long, so chunks of 16 make seven with a last one of 3 bytes, chunks of
    // 7 make fifteen with a last one of 1 byte, and 4096 puts everything into one.
    struct {
        size_t chunkLen;
        bool withName, endApart;
    } cases[] = {{16, false, true}, {16, true, false}, {7, true, true}, {4096, false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chunkLen);
        std::string packed = Dictzip(f.body, c.chunkLen, c.withName, c.endApart);
        WriteFile(dir / "c.dict.dz", packed);
        BigBuffer text;
        EXPECT_TRUE(InflateDictzip(dir / "c.dict.dz", &text));
        EXPECT_EQ(std::string(text.data(), text.size()), f.body);
        EXPECT_EQ(Build(dir, dir / "c.index", InputFormat::Guess), kSmallDictdText);

        // Damage anywhere leaves the file to zlib's reader, which refuses it.
        std::string crc = packed, chunk = packed, cut = packed.substr(0, packed.size() - 9);
        // Sixth from the end lies in the checksum, so the data still inflates and the damage shows
        // only when the sums are compared.
        crc[crc.size() - 6] ^= 0x40;
        // Twenty from the end lies 12 bytes before the trailer, inside the compressed data.
        chunk[chunk.size() - 20] ^= 0x01;
        // For the first two just the ": " before the reason is checked, as the wording after it
        // depends on where inflating stops.
        const struct {
            std::string bytes, reason;
        } damaged[] = {{crc, ": "}, {chunk, ": "}, {cut, ": the compressed text ends early (the file is cut short)"}};
        for (const auto &bad : damaged) {
            WriteFile(dir / "c.dict.dz", bad.bytes);
            EXPECT_FALSE(InflateDictzip(dir / "c.dict.dz", &text));
            // The buffer may still hold the whole body from the successful call above; a refusal
            // must empty it so that no stale or partial text is used.
            EXPECT_EQ(text.size(), 0u);
            BuildOptions opt;
            opt.input = dir / "c.index";
            opt.table = LangTable("en-utf8");
            // A base of its own keeps the failing builds away from the "out" files.
            opt.base = dir / "bad";
            opt.outputCharset = "UTF-8";
            std::string err;
            EXPECT_FALSE(DictBuildRun(opt, nullptr, &err));
            EXPECT_NE(err.find("cannot read " + (dir / "c.dict.dz") + bad.reason),
                      std::string::npos)
                << err;
            // zlib names a stream opened from a descriptor "<fd:N>" in its messages; the user must
            // see the file's path instead.
            EXPECT_EQ(err.find("<fd:"), std::string::npos) << err;
        }
    }
    // Plain gzip has no chunks to share out.
    gzFile gz = gzopen((dir / "p.dict.dz").c_str(), "wb");
    ASSERT_NE(gz, nullptr);
    ASSERT_EQ(gzwrite(gz, f.body.data(), unsigned(f.body.size())), int(f.body.size()));
    ASSERT_EQ(gzclose(gz), Z_OK);
    BigBuffer text;
    // False does not mean the file is bad: packed.dict.dz above is written the same way and
    // builds. It tells the caller to read the body as one stream.
    EXPECT_FALSE(InflateDictzip(dir / "p.dict.dz", &text));
}

// The index read in parts on several threads gives what one thread gives:
// the same text and index, the same counts, the same first messages.
TEST(DictdFormat, PartsReadSideBySideAgreeWithOneRead)
{
    TempDir dir;
    DictdFixture f;
    f.Add("00databaseinfo", "00-database-info\nparts\n");
    for (int i = 0; i < 60; i++) {
        // The letters repeat with periods 5 and 3, so there are 15 different words of four entries
        // each: "aa" comes at 0, 15, 30 and 45. The order among equal keys must not depend on
        // which thread read them.
        std::string w = std::string(1, char('a' + i % 5)) + std::string(1, char('a' + i % 3));  // many equal keys
        // The bytes at the end are U+201E, which ISO-8859-1 lacks, so each of these 60 entries
        // counts once as unrepresentable.
        f.Add(w, w + " <" + std::to_string(i) + ">\nslovo " + std::to_string(i) + "\xE2\x80\x9E\n");
        // Three kinds of bad entries are strewn among the good ones: nine lines without a length,
        // five with an offset far past the body's end, and four articles that are not valid UTF-8.
        if (i % 7 == 3)
            f.index += "broken\tA\n";
        if (i % 11 == 5)
            f.index += "far\tZZZZ\tB\n";
        if (i % 13 == 8)
            f.Add("bad", "bad\n\xC3(\n");
    }
    // The last line points at the first byte of the body, so "last" is a valid entry and the 61st
    // one written, after the 60 from the loop.
    f.index = "\xEF\xBB\xBF" + f.index + "last\tA\tB";  // a mark before the first line, no newline after the last
    WriteFile(dir / "p.index", f.index);
    WriteFile(dir / "p.dict", f.body);

    auto build = [&](unsigned threads, BuildReport *report) {
        BuildOptions opt;
        opt.input = dir / "p.index";
        opt.table = LangTable("en-iso8859-1");
        opt.base = dir / "out";
        opt.outputCharset = "ISO-8859-1";
        // Without this the bad entries would make the build fail instead of being counted and
        // passed over.
        opt.keepGoing = true;
        opt.threads = threads;
        std::string err;
        EXPECT_TRUE(DictBuildRun(opt, report, &err)) << err;
        // Text and index are joined so that one comparison covers both files.
        return ReadFile(dir / "out.txt") + ReadFile(dir / "out.ind");
    };
    BuildReport one;
    std::string expected = build(1, &one);
    EXPECT_EQ(one.entriesWritten, 61u);
    EXPECT_EQ(one.skipped, 1u);
    EXPECT_GT(one.malformed, 10u);
    EXPECT_EQ(one.unrepresentable, 60u);
    // The index has 80 lines, so 100 threads also tries more threads than there are lines to share
    // out.
    for (unsigned threads : {2u, 3u, 7u, 100u}) {
        SCOPED_TRACE(threads);
        BuildReport report;
        EXPECT_EQ(build(threads, &report), expected);
        EXPECT_EQ(report.messages, one.messages);
        EXPECT_EQ(report.entriesRead, one.entriesRead);
        EXPECT_EQ(report.malformed, one.malformed);
        EXPECT_EQ(report.skipped, one.skipped);
        EXPECT_EQ(report.unrepresentable, one.unrepresentable);
        EXPECT_EQ(report.entriesChanged, one.entriesChanged);
    }
}

}  // namespace
