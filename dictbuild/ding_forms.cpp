/*
 * Turns the headword side of Ding lines into (form, headword) pairs and writes them as a sorted,
 * tab-separated list. A side is cut at " | " into parts and each part at "; " into alternatives;
 * the first part supplies the headwords and the braced notes that decide how later parts are read.
 * Bracketed notes are stripped before words are judged, so the tests for a form see bare text. The
 * writer collects the pairs of the whole input in memory before it opens its output.
 */
#include "ding_forms.h"

#include "lines.h"
#include "output_file.h"

#include <algorithm>
#include <cstring>

namespace {

// Never returns an empty vector: an empty s gives one empty part, which is why DingLineForms may
// read parts[0] unchecked. sep must not be empty, or the position would never advance.
std::vector<std::string> SplitOn(const std::string &s, const std::string &sep)
{
    std::vector<std::string> parts;
    for (size_t at = 0;;) {
        const size_t next = s.find(sep, at);
        parts.push_back(s.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos)
            return parts;
        at = next + sep.size();
    }
}

/* The words of a part with its notes ("{pl}", "[ugs.]", "(Person)", "<...>")
** taken out; *notes gets the braced ones ("{pl}{vi}"). */
std::vector<std::string> Words(const std::string &part, std::string *notes)
{
    std::string text;
    int depth = 0;
    bool brace = false;
    for (char c : part) {
        if (std::strchr("{[(<", c)) {
            depth++;
            brace = brace || c == '{';
        }
        // Runs after the depth is raised and before it is lowered, so both the opening and the
        // closing brace reach *notes and stay out of text.
        if (depth > 0 && brace)
            *notes += c;
        if (depth == 0)
            text += c;
        if (std::strchr("}])>", c) && depth > 0 && --depth == 0)
            brace = false;
    }
    std::vector<std::string> words;
    for (const std::string &w : SplitOn(text, " "))
        if (!w.empty())
            words.push_back(w);
    return words;
}

bool IsWord(const std::string &w)
{
    // Only ASCII characters are refused, so the bytes of a UTF-8 umlaut pass, as does a hyphen.
    return !w.empty() && std::none_of(w.begin(), w.end(), [](char c) {
        return std::strchr("0123456789.,;:!?\"/()[]{}<>", c) != nullptr;
    });
}

/* Words that stand before a form in a Ding part and are no form themselves:
** pronouns ("ich/er/sie ging"), auxiliaries ("ist/war gegangen"), "am" of
** the superlative. */
bool IsMarker(const std::string &w)
{
    static const char *const markers[] = {"ich", "du", "er", "sie", "es", "wir", "ihr", "Sie", "man", "am",
                                          "ist", "war", "hat", "hatte", "bin", "sind", "waren", "wird", "wurde"};
    if (w.find('/') != std::string::npos)
        return true;
    return std::any_of(std::begin(markers), std::end(markers), [&](const char *m) { return w == m; });
}

/* The form a part names, or "" when the part is no form of the headword
** (a phrase, another noun with its own gender). */
std::string FormOf(const std::string &alternative, bool verbOrAdjective)
{
    std::string notes;
    const std::vector<std::string> words = Words(alternative, &notes);
    if (words.empty() || notes.find("{m}") != std::string::npos || notes.find("{f}") != std::string::npos ||
        notes.find("{n}") != std::string::npos)
        return std::string();
    const bool plural = notes.find("{pl}") != std::string::npos;
    // A lone word after a plain noun counts only with {pl}: "Mäuse {pl}" gives "Mäuse", while a
    // bare "Mäuse" gives "".
    if (words.size() == 1)
        return (plural || verbOrAdjective) && IsWord(words[0]) ? words[0] : std::string();
    if (!verbOrAdjective)
        return std::string();
    // Everything before the last word must be a marker: "ich/er/sie ging" gives "ging", but "nach
    // Hause gehen" fails at "nach".
    for (size_t i = 0; i + 1 < words.size(); i++)
        if (!IsMarker(words[i]))
            return std::string();
    return IsWord(words.back()) ? words.back() : std::string();
}

} // namespace

std::vector<std::pair<std::string, std::string>> DingLineForms(const std::string &side)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    const std::vector<std::string> parts = SplitOn(side, " | ");
    std::vector<std::string> lemmas;
    std::string firstNotes;
    for (const std::string &alt : SplitOn(parts[0], "; ")) {
        std::string notes;
        const std::vector<std::string> words = Words(alt, &notes);
        firstNotes += notes;
        // An unusable headword is kept as "" so that later alternatives still line up with theirs
        // by index.
        lemmas.push_back(words.size() == 1 && IsWord(words[0]) ? words[0] : std::string());
    }
    // "{v" is left open to match {vi} and {vt} alike.
    const bool verbOrAdjective = firstNotes.find("{v") != std::string::npos || firstNotes.find("{adj}") != std::string::npos;
    for (size_t p = 1; p < parts.size(); p++) {
        const std::vector<std::string> alternatives = SplitOn(parts[p], "; ");
        bool any = false;
        for (size_t a = 0; a < alternatives.size(); a++) {
            const std::string form = FormOf(alternatives[a], verbOrAdjective);
            // Alternatives pair up by position, and surplus ones take the last headword: "A; B"
            // followed by three forms gives A, B, B.
            const std::string &lemma = lemmas[std::min(a, lemmas.size() - 1)];
            if (form.empty() || lemma.empty())
                continue;
            // Set even when form equals headword, so a plural like "Lehrer {pl}" adds no pair yet
            // doesn't end the loop.
            any = true;
            if (form != lemma)
                pairs.emplace_back(form, lemma);
        }
        // The forms come first; the phrases after them are no forms.
        if (!any)
            break;
    }
    return pairs;
}

bool WriteDingForms(const std::string &input, const std::string &target, size_t *count, std::string *err)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    const bool read = ForEachLine(
        input, "dictionary",
        [&](const std::string &line, uint64_t) {
            const size_t sep = line.find(" :: ");
            if (!line.empty() && line[0] != '#' && sep != std::string::npos)
                for (auto &p : DingLineForms(line.substr(0, sep)))
                    pairs.push_back(std::move(p));
            // Returning false would stop ForEachLine early without an error, so skipped lines
            // return true too.
            return true;
        },
        err);
    if (!read)
        return false;
    // unique drops only neighbouring duplicates, hence the sort first; *count is taken after both.
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    OutputFile out;
    if (!out.Open(target, false, err))
        return false;
    for (const auto &[form, lemma] : pairs)
        std::fprintf(out.file(), "%s\t%s\n", form.c_str(), lemma.c_str());
    *count = pairs.size();
    // Rename runs only once Finish has succeeded.
    return out.Finish(err) && out.Rename(err);
}
