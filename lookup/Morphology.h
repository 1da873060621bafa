// Where the lemmas of an inflected form come from: tables of forms (the
// dictionary's own, which dictbuild keeps beside it, and one a language of
// irregular forms shipped with the programs) and Hunspell's stemmer with a
// dictionary of the language. Each answers lemmas in UTF-8; the lookup then
// keeps those the dictionary has as headwords.
#ifndef QUILLO_MORPHOLOGY_H
#define QUILLO_MORPHOLOGY_H

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class Hunspell;

// "form<TAB>lemma[<TAB>lemma...]" lines in UTF-8; lines starting with "#"
// and lines without a tab are skipped. Forms match in lower case.
class FormTable {
public:
    static constexpr size_t kMaxBytes = 64u << 20;

    // Adds the lines of the regular file path; false when it cannot be read
    // (the table then stays as it was).
    bool Load(const std::string &path);
    void AddLines(const std::string &text);
    std::vector<std::string> LemmasOf(const std::string &form) const;
    bool Empty() const { return lemmas.empty(); }

private:
    std::unordered_map<std::string, std::vector<std::string>> lemmas;
};

// The language of a dictionary from its collation table's file name:
// "lang.cs-utf8" and "lang.cs" give "cs"; "" when it tells none.
std::string LanguageOfTable(const std::string &collationPath);

// The Hunspell dictionary (its path without ".aff" and ".dic") for a
// dictionary at basePath in language. In order: BASE.aff with BASE.dic
// beside the dictionary; the first line of BASE.hunspell, which names one
// (a path, absolute or from the dictionary's folder, or a name such as
// "de_AT" looked for in folders) or says "none"; the language's own in
// folders ("cs" finds cs_CZ, else the first cs_*, else cs). "" when none.
std::string FindHunspellDictionary(const std::string &basePath, const std::string &language,
                                   const std::vector<std::string> &folders);

// Debian's folder of Hunspell dictionaries.
extern const char kHunspellFolder[];

// Hunspell's stems, loaded once and used from any thread.
class Stemmer {
public:
    Stemmer();
    ~Stemmer();
    Stemmer(const Stemmer &) = delete;
    Stemmer &operator=(const Stemmer &) = delete;

    // Loads base.aff and base.dic. False, with *why saying what is wrong,
    // when either is missing, no regular file, empty, huge, or plainly no
    // Hunspell file (binary bytes, a word list without its count); the
    // stemmer then answers nothing.
    bool Load(const std::string &base, std::string *why);
    bool Loaded() const { return hunspell != nullptr; }

    // The stems of a UTF-8 form as Hunspell gives them, in UTF-8.
    std::vector<std::string> Stems(const std::string &form) const;

private:
    std::string ToDictionary(const std::string &utf8) const;
    std::string FromDictionary(const std::string &text) const;

    std::unique_ptr<Hunspell> hunspell;
    std::string encoding;  // the dictionary's, as its SET line names it
    mutable std::mutex lock;  // Hunspell keeps state between calls
};

// A lemma and where it came from.
struct Lemma {
    std::string word;
    const char *source;  // "dictionary", "table" or "hunspell"
};

// The sources of one dictionary's lemmas, best first: its own forms, the
// language's table, Hunspell. Any may be missing. The files named are read
// at the first question, not before: a word that is a headword never waits
// for a Hunspell dictionary to load.
class Morphology {
public:
    FormTable dictionaryForms;
    FormTable languageForms;

    // Files read at the first LemmasOf; an empty path is no file.
    void ReadLater(std::string dictionaryFormsPath, std::string languageFormsPath, std::string hunspellBase);

    // The lemmas of form, each once, best first; form itself is no lemma.
    // Safe from any thread.
    std::vector<Lemma> LemmasOf(const std::string &form) const;

    // What went wrong reading the Hunspell dictionary ("" when nothing did
    // or it was not read yet): the lemmas then come from the tables alone.
    std::string HunspellProblem() const;
    // Loads what ReadLater named now.
    void Prepare() const;

    Stemmer stemmer;

private:
    std::string formsPath, tablePath, hunspellPath;
    mutable std::once_flag prepared;
    mutable std::string hunspellProblem;
};

#endif
