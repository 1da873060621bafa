// The lookup's goals, each against its baseline in the same run:
//
//   bench_lookup lists FOLDER INFLECTED MISSPELLINGS LANG=NAME...
//     the hand-made lists of inflected forms and misspellings in the
//     dictionaries of FOLDER (LANG=NAME says which dictionary a language's
//     words are looked up in): how often the right headword is among the
//     first three answers, against Hunspell's stems alone.
//   bench_lookup near DATA
//     near misses over the generated dictionary of bench/run: the time of
//     each lookup on a thread of its own, checked against a plain scan of
//     every headword for a sample of the words.
#include "ConfigParser.h"
#include "NearMiss.h"
#include "WordLookup.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

void Result(const char *name, double value, const char *unit, double goal)
{
    std::printf("RESULT|%s|%.3f|%s|%.3f|%s\n", name, value, unit, goal, value <= goal ? "met" : "missed");
}

struct Item {
    std::string language, typed, meant;
};

std::vector<Item> ReadList(const std::string &path)
{
    std::vector<Item> items;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Item item;
        std::getline(fields, item.language, '\t');
        std::getline(fields, item.typed, '\t');
        std::getline(fields, item.meant, '\t');
        items.push_back(item);
    }
    return items;
}

struct Dictionary {
    DictionaryText text;
    Morphology morphology;   // tables and Hunspell
    Morphology stemsAlone;   // Hunspell only
    Morphology noTable;      // all but the language's table of forms
    std::unique_ptr<WordLookup> lookup, lookupNoTable;
};

// Whether one of the first three candidates is the meant headword.
bool AmongFirstThree(const std::vector<Candidate> &found, const std::string &meant)
{
    for (size_t i = 0; i < found.size() && i < 3; i++)
        if (HeadwordIs(found[i].headword, meant))
            return true;
    return false;
}

// Hunspell's stems alone: the first three stems the dictionary has.
bool StemsFind(const Dictionary &d, const std::string &form, const std::string &meant)
{
    size_t kept = 0;
    for (const Lemma &stem : d.stemsAlone.LemmasOf(form)) {
        if (d.lookup->HeadwordLines(stem.word, 1).empty())
            continue;
        if (HeadwordIs(stem.word, meant))
            return true;
        if (++kept == 3)
            break;
    }
    return false;
}

struct Tally {
    int listed = 0, headwords = 0, found = 0, stems = 0, noTable = 0;
};

int Lists(const std::string &folder, const std::string &inflected, const std::string &misspelt,
          const std::vector<std::string> &languages)
{
    if (chdir(folder.c_str()) != 0)
        return 2;
    std::string ini;
    ReadFileBytes("Quillo.ini", &ini);
    const ConfigFile config = ParseConfig(ini, false);
    std::map<std::string, std::unique_ptr<Dictionary>> byLanguage;
    for (const std::string &pair : languages) {
        const std::string language = pair.substr(0, pair.find('=')), name = pair.substr(pair.find('=') + 1);
        for (const DictionaryDescriptor &d : config.dictionaries) {
            if (d.name != name)
                continue;
            auto dict = std::make_unique<Dictionary>();
            std::string why;
            if (!dict->text.Open(d, {}, &why)) {
                std::fprintf(stderr, "%s: %s\n", name.c_str(), why.c_str());
                return 2;
            }
            const std::string hunspell = FindHunspellDictionary(d.basePath, language, {kHunspellFolder});
            dict->morphology.ReadLater(d.basePath + ".forms",
                                       std::string(QUILLO_FORMS_DIR) + "/" + language + ".tsv", hunspell);
            dict->stemsAlone.ReadLater("", "", hunspell);
            dict->noTable.ReadLater(d.basePath + ".forms", "", hunspell);
            dict->lookup = std::make_unique<WordLookup>(dict->text, &dict->morphology);
            dict->lookupNoTable = std::make_unique<WordLookup>(dict->text, &dict->noTable);
            byLanguage[language] = std::move(dict);
        }
    }
    for (const auto &[listName, path] : {std::pair<std::string, std::string>{"inflected", inflected},
                                         {"misspelt", misspelt}}) {
        std::map<std::string, Tally> tallies;
        Tally all;
        for (const Item &item : ReadList(path)) {
            Dictionary *d = byLanguage.count(item.language) ? byLanguage[item.language].get() : nullptr;
            Tally &t = tallies[item.language];
            t.listed++;
            if (!d)
                continue;
            // A word the dictionary lists itself tests nothing, nor one
            // whose meant entry it lacks.
            if (!d->lookup->HeadwordLines(item.typed, 1).empty() || d->lookup->HeadwordLines(item.meant, 1).empty()) {
                t.headwords++;
                continue;
            }
            LookupOptions options;
            options.lemmasOfHeadwords = false;
            const std::vector<Candidate> found = d->lookup->Find(item.typed, options);
            const bool ok = AmongFirstThree(found, item.meant);
            t.found += ok;
            t.stems += StemsFind(*d, item.typed, item.meant);
            t.noTable += AmongFirstThree(d->lookupNoTable->Find(item.typed, options), item.meant);
            if (!ok) {
                std::string got;
                for (size_t i = 0; i < found.size() && i < 3; i++)
                    got += " " + found[i].headword + " (" + MatchKindName(found[i].match) + ")";
                std::printf("MISS %s %s %s -> %s:%s\n", listName.c_str(), item.language.c_str(), item.typed.c_str(),
                            item.meant.c_str(), got.c_str());
            }
        }
        for (const auto &[language, t] : tallies) {
            const int used = t.listed - t.headwords;
            std::printf("INFO %s %s: %d listed, %d left out (a headword, or no entry for the meant word), %d used: lookup %d (%.1f %%), "
                        "Hunspell's stems alone %d (%.1f %%), the lookup without the tables of forms %d (%.1f %%)\n",
                        listName.c_str(), language.c_str(), t.listed, t.headwords, used, t.found,
                        used ? 100.0 * t.found / used : 0.0, t.stems, used ? 100.0 * t.stems / used : 0.0, t.noTable,
                        used ? 100.0 * t.noTable / used : 0.0);
            all.listed += t.listed, all.headwords += t.headwords, all.found += t.found, all.stems += t.stems;
            all.noTable += t.noTable;
        }
        const int used = all.listed - all.headwords;
        const double share = used ? double(all.found) / used : 0, stems = used ? double(all.stems) / used : 0;
        std::printf("INFO %s: %d words used of %d listed; lookup %.1f %%, Hunspell's stems alone %.1f %%, "
                    "the lookup without the tables of forms %.1f %%\n",
                    listName.c_str(), used, all.listed, 100 * share, 100 * stems, used ? 100.0 * all.noTable / used : 0.0);
        if (listName == "inflected") {
            Result("10a inflected forms: words of the list used", -used, "-words", -150);
            Result("10b inflected forms: right entry not in the first three", 1 - share, "share", 0.10);
            Result("10c inflected forms: points ahead of Hunspell's stems alone", -100 * (share - stems), "-points", -20);
        } else {
            Result("10d misspellings: words of the list used", -used, "-words", -60);
            Result("10e misspellings: meant entry not in the first three", 1 - share, "share", 0.10);
        }
    }
    return 0;
}

// The words near misses are looked for: headwords with one slip each
// (a letter left out, two swapped, one doubled), and words no headword is.
std::vector<std::string> SlippedWords(const std::string &wordsPath)
{
    std::vector<std::string> words, out;
    std::ifstream in(wordsPath);
    std::string w;
    while (std::getline(in, w))
        if (!w.empty())
            words.push_back(w);
    for (size_t i = 0; i < words.size(); i++) {
        std::string s = words[i];
        if (s.size() < 4)
            continue;
        const size_t at = 1 + i % (s.size() - 2);
        switch (i % 3) {
        case 0: s.erase(at, 1); break;
        case 1: std::swap(s[at], s[at + 1]); break;
        default: s.insert(at, 1, s[at]); break;
        }
        out.push_back(s);
    }
    return out;
}

// The least edits from each word to any other headword by a plain scan of
// every line (whole headwords only), under the walk's rules: letters that
// fold alike cost nothing, a swap of neighbours is one edit, and of two
// edits at most one falls in the headword's first four units.
std::vector<int> PlainLeastEdits(const std::string &textPath, const ihash_table &t, const CodeClasses &classes,
                                 const std::vector<std::string> &words)
{
    std::vector<std::vector<uint8_t>> queries;
    for (const std::string &w : words)
        queries.push_back(UnitCodes(t, w.data(), w.size(), 64));
    std::vector<int> best(words.size(), 99);
    std::ifstream in(textPath);
    std::string line;
    int d[70][70];
    while (std::getline(in, line)) {
        const std::vector<uint8_t> h = UnitCodes(t, line.data(), line.size(), 64);
        for (size_t k = 0; k < queries.size(); k++) {
            const std::vector<uint8_t> &q = queries[k];
            if (h.size() + 2 < q.size() || h.size() > q.size() + 2 || h == q)
                continue;
            bool headNear = true;
            for (size_t i = 0; i <= h.size(); i++) {
                int least = 99;
                for (size_t j = 0; j <= q.size(); j++) {
                    if (i == 0 || j == 0) {
                        d[i][j] = int(i + j);
                    } else {
                        const bool same = h[i - 1] == q[j - 1] ||
                                          (classes.FoldClass(h[i - 1]) != 0 &&
                                           classes.FoldClass(h[i - 1]) == classes.FoldClass(q[j - 1]));
                        d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same ? 0 : 1)});
                        if (i > 1 && j > 1 && h[i - 1] == q[j - 2] && h[i - 2] == q[j - 1])
                            d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
                    }
                    least = std::min(least, d[i][j]);
                }
                if (i >= 1 && i <= 4 && least > 1)
                    headNear = false;
            }
            if (headNear)
                best[k] = std::min(best[k], d[h.size()][q.size()]);
        }
    }
    return best;
}

int Near(const std::string &data)
{
    DictionaryDescriptor d;
    d.basePath = data + "/skew";
    d.collationPath = data + "/lang.bench";
    std::string why;
    DictionaryText text;
    if (!text.Open(d, {}, &why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 2;
    }
    const CodeClasses classes(text);
    const std::vector<std::string> words = SlippedWords(data + "/words.txt");
    std::vector<double> ms;
    std::vector<std::vector<NearMiss>> answers;
    // Each lookup runs on a thread other than the caller's, as the window
    // hands it off; the time is the caller's, from the start to the answer.
    for (const std::string &w : words) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<NearMiss> found;
        std::thread worker([&] { found = FindNearMisses(text, classes, w, 5); });
        worker.join();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        answers.push_back(std::move(found));
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const double p50 = sorted[sorted.size() / 2], p99 = sorted[sorted.size() * 99 / 100];
    size_t answered = 0;
    for (const auto &a : answers)
        answered += !a.empty();
    std::printf("INFO near misses: %zu words with a slip, %zu answered; p50 %.2f ms, p99 %.2f ms, worst %.2f ms\n",
                words.size(), answered, p50, p99, sorted.back());
    // The walk's nearest whole headword against a plain scan of every line,
    // for a sample of the words, each asked again for all it finds.
    std::vector<std::string> sample;
    for (size_t i = 0; i < std::min<size_t>(words.size(), 8); i++)
        sample.push_back(words[i * (words.size() / std::min<size_t>(words.size(), 8))]);
    const std::vector<int> plain = PlainLeastEdits(d.basePath + ".txt", text.Collation(), classes, sample);
    // The walk keeps its best few hundred answers: a word that begins
    // hundreds of headwords once its accents are left aside ("\xE1fk" of
    // "afk...") fills them with those, which rank before any whole headword
    // an edit away. Such a word is counted apart, not compared.
    const auto rank = [](const NearMiss &m) { return m.folded ? 0 : 2 * m.edits + (m.prefixOnly ? 1 : 0); };
    bool ok = true;
    size_t compared = 0;
    for (size_t k = 0; k < sample.size(); k++) {
        const std::vector<NearMiss> all = FindNearMisses(text, classes, sample[k], 1000);
        int walked = 99;
        for (const NearMiss &m : all)
            if (!m.prefixOnly)
                walked = std::min(walked, m.edits);
        const bool outranked = walked > plain[k] && all.size() >= 256 && rank(all.back()) < 2 * plain[k];
        if (outranked) {
            std::printf("INFO near misses of %s: %zu answers rank before a whole headword at %d edit(s)\n",
                        sample[k].c_str(), all.size(), plain[k]);
            continue;
        }
        compared++;
        if (std::min(plain[k], 3) != std::min(walked, 3)) {
            ok = false;
            std::printf("CHECK FAILED: near misses of %s: %d edits by the walk, %d by a plain scan\n",
                        sample[k].c_str(), walked, plain[k]);
        }
    }
    if (ok && compared == 0) {
        ok = false;
        std::printf("CHECK FAILED: no word of the sample could be compared with a plain scan\n");
    }
    if (ok)
        std::printf("CHECK ok: the walk's nearest headwords agree with a plain scan for %zu of %zu words\n",
                    compared, sample.size());
    Result("10f near misses over the whole dictionary, p99", p99, "ms", 50);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 4 && args[0] == "lists")
        return Lists(args[1], args[2], args[3], std::vector<std::string>(args.begin() + 4, args.end()));
    if (args.size() == 2 && args[0] == "near")
        return Near(args[1]);
    std::fprintf(stderr, "usage: bench_lookup lists FOLDER INFLECTED MISSPELLINGS LANG=NAME...\n"
                         "       bench_lookup near DATA\n");
    return 2;
}
