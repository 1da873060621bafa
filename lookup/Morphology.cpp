/*
 * Finds the base words a typed form may belong to, from two tables of forms and from Hunspell's
 * stems. Morphology::ReadLater stores the paths, and the first question runs Prepare, which loads
 * the sources once; LemmasOf then asks them in a fixed order and merges the answers. The free
 * functions choose which Hunspell dictionary suits a dictionary and its language. A source that is
 * absent or fails to load contributes no words, and the others still answer.
 */
#include "Morphology.h"

#include "RegularFile.h"
#include "Utf8.h"

#include <hunspell/hunspell.hxx>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <iconv.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

const char kHunspellFolder[] = "/usr/share/hunspell";

namespace {

// Hunspell files of tens of MB exist (Hungarian); past this a file is no
// dictionary a lookup should load.
constexpr uint64_t kMaxHunspellBytes = 256u << 20;

bool IsRegular(const std::string &path)
{
    // stat follows symbolic links, so a link to a regular file counts as one.
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Trimmed(const std::string &s)
{
    size_t a = 0, b = s.size();
    // The casts matter: isspace is undefined for negative values, which bytes above 127 would be
    // where char is signed.
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        a++;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        b--;
    return s.substr(a, b - a);
}

std::string Convert(const std::string &text, const char *to, const char *from)
{
    iconv_t cd = iconv_open(to, from);
    // The two failures differ. An encoding iconv does not know returns the text unchanged, while
    // text that cannot be converted returns an empty string, which Stems takes as no word.
    if (cd == iconv_t(-1))
        return text;
    std::string out(text.size() * 4 + 8, '\0');
    char *in = const_cast<char *>(text.data()), *o = &out[0];
    size_t inLeft = text.size(), outLeft = out.size();
    const bool ok = iconv(cd, &in, &inLeft, &o, &outLeft) != size_t(-1);
    iconv_close(cd);
    if (!ok)
        return std::string();
    out.resize(out.size() - outLeft);
    return out;
}

// Checks a Hunspell file before the library reads it: present, regular,
// not empty, not huge, text; a word list starts with its count.
bool LooksLikeHunspellFile(const std::string &path, bool wordList, std::string *why)
{
    struct stat st;
    // The type is checked before anything is opened for reading. *why is written on failure only,
    // which Prepare relies on when it stores the message.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *why = "no Hunspell file " + path;
        return false;
    }
    if (st.st_size == 0 || uint64_t(st.st_size) > kMaxHunspellBytes) {
        *why = "Hunspell file of " + std::to_string(st.st_size) + " bytes: " + path;
        return false;
    }
    std::string head;
    if (!ReadRegularFile(path, &head, 4096)) {
        *why = "cannot read " + path;
        return false;
    }
    if (head.find('\0') != std::string::npos) {
        *why = "damaged Hunspell file " + path;
        return false;
    }
    if (wordList) {
        // A UTF-8 byte order mark may stand before the count. With the mark and then 52000, the
        // digits start at 3 and i stops at 8, so a count was found.
        size_t i = head.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        const size_t digits = i;
        while (i < head.size() && std::isdigit(static_cast<unsigned char>(head[i])))
            i++;
        if (i == digits) {
            *why = "damaged Hunspell word list " + path + " (no count on its first line)";
            return false;
        }
    }
    return true;
}

// The encoding an affix file's SET line names; ISO8859-1 without one.
std::string AffixEncoding(const std::string &affPath)
{
    std::string text;
    // A failed read is not reported here: text without a SET line falls through to the default
    // below.
    ReadRegularFile(affPath, &text, 1u << 20);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end;
        // Trimming also removes the carriage return of a CRLF file, which would otherwise become
        // part of the encoding's name.
        const std::string line = Trimmed(text.substr(at, end - at));
        if (line.compare(0, 4, "SET ") == 0 || line.compare(0, 4, "SET\t") == 0)
            return Trimmed(line.substr(4));
        at = end + 1;
    }
    return "ISO8859-1";
}

std::string FindByName(const std::string &name, const std::vector<std::string> &folders)
{
    for (const std::string &folder : folders) {
        const std::string base = folder + "/" + name;
        // Both files must be in the same folder, and an earlier folder wins. The result is the
        // path without its extension, the form Stemmer::Load expects.
        if (IsRegular(base + ".aff") && IsRegular(base + ".dic"))
            return base;
    }
    return std::string();
}

} // namespace

bool FormTable::Load(const std::string &path)
{
    std::string text;
    if (!ReadRegularFile(path, &text, kMaxBytes))
        return false;
    AddLines(text);
    return true;
}

void FormTable::AddLines(const std::string &text)
{
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end;
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string::npos || tab == 0)
            continue;
        // Keys are in lower case, so lines for Went and went fill one list, and LemmasOf must
        // lower its question the same way. Repeated lines add to the list rather than replace it.
        std::vector<std::string> &list = lemmas[LowerUtf8(line.substr(0, tab))];
        // For "went", tab, "go", two tabs, "go", from takes the values 5, 8 and 9: the empty field
        // at 8 and the second "go" are skipped. Setting from one past the field's end is what
        // finishes the loop at the end of the line.
        for (size_t from = tab + 1; from <= line.size();) {
            size_t next = line.find('\t', from);
            next = next == std::string::npos ? line.size() : next;
            const std::string lemma = line.substr(from, next - from);
            if (!lemma.empty() && std::find(list.begin(), list.end(), lemma) == list.end())
                list.push_back(lemma);
            from = next + 1;
        }
    }
}

std::vector<std::string> FormTable::LemmasOf(const std::string &form) const
{
    const auto hit = lemmas.find(LowerUtf8(form));
    return hit == lemmas.end() ? std::vector<std::string>() : hit->second;
}

std::string LanguageOfTable(const std::string &collationPath)
{
    std::string name = fs::path(collationPath).filename().string();
    // A file named lang.DE-x gives "de": the prefix goes, the rest is cut at the first dash,
    // underscore or dot, and the letters are lowered. Without the prefix there is no language, and
    // FindHunspellDictionary then skips its search by language.
    if (name.compare(0, 5, "lang.") != 0)
        return std::string();
    name = name.substr(5);
    const size_t dash = name.find_first_of("-_.");
    name = name.substr(0, dash);
    for (char &c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

std::string FindHunspellDictionary(const std::string &basePath, const std::string &language,
                                   const std::vector<std::string> &folders)
{
    // The order sets the priority: files beside the dictionary, then the name in its .hunspell
    // file, then a search by language.
    if (IsRegular(basePath + ".aff") && IsRegular(basePath + ".dic"))
        return basePath;
    std::string named;
    if (ReadRegularFile(basePath + ".hunspell", &named, 4096)) {
        named = Trimmed(named.substr(0, named.find('\n')));
        // Once the .hunspell file has been read it decides: "none", an empty first line or a name
        // that is not found ends the search without trying the language.
        if (named == "none" || named.empty())
            return std::string();
        if (named.find('/') == std::string::npos)
            return FindByName(named, folders);
        // A relative path counts from the dictionary's own folder: for /d/x, the name sub/de means
        // /d/sub/de.
        const fs::path p = fs::path(named).is_absolute() ? fs::path(named) : fs::path(basePath).parent_path() / named;
        return IsRegular(p.string() + ".aff") && IsRegular(p.string() + ".dic") ? p.string() : std::string();
    }
    if (language.empty())
        return std::string();
    std::string upper = language;
    for (char &c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    std::string found = FindByName(language + "_" + upper, folders);
    for (size_t i = 0; found.empty() && i < folders.size(); i++) {
        std::error_code ec;
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(folders[i], ec)) {
            const std::string n = entry.path().filename().string();
            // The size test asks for at least one character between the underscore and .dic: for
            // "de", de_.dic has 7 characters and is refused, de_X.dic has 8.
            if (n.size() > language.size() + 5 && n.compare(0, language.size() + 1, language + "_") == 0 &&
                n.compare(n.size() - 4, 4, ".dic") == 0)
                names.push_back(n.substr(0, n.size() - 4));
        }
        // Directory order is unspecified, so sorting makes the choice repeatable: with en_US and
        // en_GB both complete in a folder, en_GB is taken.
        std::sort(names.begin(), names.end());
        for (const std::string &n : names)
            if (found.empty())
                found = FindByName(n, {folders[i]});
    }
    return found.empty() ? FindByName(language, folders) : found;
}

Stemmer::Stemmer() = default;
// Destroying the owned Hunspell object needs its full type, which is included here.
Stemmer::~Stemmer() = default;

bool Stemmer::Load(const std::string &base, std::string *why)
{
    const std::string aff = base + ".aff", dic = base + ".dic";
    if (!LooksLikeHunspellFile(aff, false, why) || !LooksLikeHunspellFile(dic, true, why))
        return false;
    // Stems reads encoding and the pointer before it takes the lock, so Load must have finished
    // before the first call to Stems; Morphology::Prepare sees to that.
    encoding = AffixEncoding(aff);
    std::lock_guard<std::mutex> hold(lock);
    hunspell = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
    return true;
}

std::string Stemmer::ToDictionary(const std::string &utf8) const
{
    // Just this exact spelling skips the conversion; any other name goes through iconv.
    return encoding == "UTF-8" ? utf8 : Convert(utf8, encoding.c_str(), "UTF-8");
}

std::string Stemmer::FromDictionary(const std::string &text) const
{
    return encoding == "UTF-8" ? text : Convert(text, "UTF-8", encoding.c_str());
}

std::vector<std::string> Stemmer::Stems(const std::string &form) const
{
    std::vector<std::string> stems;
    if (!hunspell)
        return stems;
    const std::string word = ToDictionary(form);
    if (word.empty())
        return stems;
    // The Hunspell object is shared by all callers, so its use is serialised; converting the
    // question needs no lock and is done before.
    std::lock_guard<std::mutex> hold(lock);
    for (const std::string &s : hunspell->stem(word)) {
        const std::string utf8 = FromDictionary(s);
        if (!utf8.empty() && std::find(stems.begin(), stems.end(), utf8) == stems.end())
            stems.push_back(utf8);
    }
    return stems;
}

void Morphology::ReadLater(std::string dictionaryFormsPath, std::string languageFormsPath, std::string hunspellBase)
{
    // Nothing is opened here. Call this before the first LemmasOf or HunspellProblem, because
    // paths set after Prepare has run are never loaded. An empty path leaves its source out.
    formsPath = std::move(dictionaryFormsPath);
    tablePath = std::move(languageFormsPath);
    hunspellPath = std::move(hunspellBase);
}

void Morphology::Prepare() const
{
    // Callers that arrive during the first run wait for it to end, so none sees a half-filled
    // table.
    std::call_once(prepared, [this] {
        // The tables and the stemmer are filled once, here, before any
        // question reads them.
        auto *self = const_cast<Morphology *>(this);
        // The result is ignored: a table that cannot be read stays empty and is not reported,
        // unlike a Hunspell failure.
        if (!formsPath.empty())
            self->dictionaryForms.Load(formsPath);
        if (!tablePath.empty())
            self->languageForms.Load(tablePath);
        if (!hunspellPath.empty() && !self->stemmer.Load(hunspellPath, &hunspellProblem))
            hunspellProblem += " (Hunspell's stems not used)";
    });
}

std::string Morphology::HunspellProblem() const
{
    // Asking for the problem loads all sources if nothing has yet, since the message exists only
    // after the attempt.
    Prepare();
    return hunspellProblem;
}

std::vector<Lemma> Morphology::LemmasOf(const std::string &form) const
{
    Prepare();
    std::vector<Lemma> out;
    const std::string lower = LowerUtf8(form);
    const auto add = [&](const std::string &word, const char *source) {
        // The form itself is no answer, whatever its case. Repeats are compared exactly, and the
        // first source to offer a word keeps its label: "go" from both the dictionary's table and
        // Hunspell is listed once, as "dictionary".
        if (LowerUtf8(word) == lower)
            return;
        for (const Lemma &l : out)
            if (l.word == word)
                return;
        out.push_back({word, source});
    };
    for (const std::string &w : dictionaryForms.LemmasOf(form))
        add(w, "dictionary");
    for (const std::string &w : languageForms.LemmasOf(form))
        add(w, "table");
    // Hunspell knows a word in the case it is written in: a German noun
    // typed in lower case is asked again as a capital, a word at the start
    // of a sentence in lower case.
    for (const std::string &variant : {form, lower, CapitalizeUtf8(lower)})
        for (const std::string &w : stemmer.Stems(variant))
            add(w, "hunspell");
    return out;
}
