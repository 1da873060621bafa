#include "DictionaryFiles.h"

#include "Charset.h"
#include "RegularFile.h"

#include <wx/string.h>
#include <wx/fontmap.h>
#include <wx/strconv.h>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

// Only the sets the charset library knows, the ones dictbuild writes, and
// under their canonical names, which the toolkit knows by itself: asking
// its font mapper about other names would read, and could create, a
// configuration file, and it also knows sets of more than a byte a
// character, which the lookup cannot read. US-ASCII gives null, which reads
// bytes as ISO-8859-1, a superset.
bool MakeCharsetConv(const std::string &charset, std::unique_ptr<wxCSConv> &conv)
{
    const std::string canonical = CanonicalCharset(charset);
    if (canonical.empty())
        return false;
    wxFontEncoding enc = wxFontMapperBase::GetEncodingFromName(wxString::FromAscii(canonical.c_str()));
    if (enc == wxFONTENCODING_DEFAULT || enc == wxFONTENCODING_ISO8859_1) {
        conv.reset();
        return true;
    }
    if (enc == wxFONTENCODING_MAX || enc == wxFONTENCODING_SYSTEM)
        return false;
    conv = std::make_unique<wxCSConv>(enc);
    return conv->IsOk();
}

bool LoadCollation(const std::string &path, ihash_table *t)
{
    std::string text;
    bool complete = false;
    if (!ReadRegularFile(path, &text, kMaxCollationBytes, &complete))
        return false;
    // A line cut at the limit would be a unit the file does not hold.
    if (!complete)
        text.erase(text.rfind('\n') + 1);
    if (text.empty()) {
        ihash_close(t);
        return true;
    }
    FilePtr fp(fmemopen(&text[0], text.size(), "r"));
    if (!fp)
        return false;
    ihash_load(t, fp.get());  // replaces the units it had
    return true;
}

DictionaryFiles::DictionaryFiles()
{
    ihmem_init(&index);
    ihash_init(&collation);
}

DictionaryFiles::~DictionaryFiles()
{
    ihmem_close(&index);
    ihash_close(&collation);
}

namespace {

// Whether the text at path, when there is one, is short enough for the
// index's offsets.
bool TextFits(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) != 0 || uint64_t(st.st_size) <= kMaxTextBytes;
}

bool LoadIndex(const std::string &path, IndexForm form, DictionaryFiles *files)
{
    mode_t type;
    const int fd = OpenRegularFd(path, &type);
    if (fd < 0)
        return false;
    if (form == IndexForm::kSampled)
        return files->sampled.Load(fd);
    FilePtr fp(fdopen(fd, "rb"));
    if (!fp) {
        close(fd);
        return false;
    }
    // A damaged index loads empty; it fails like a missing one.
    ihmem_load(&files->index, fp.get());
    return files->index.entries != nullptr;
}

} // namespace

bool LoadDictionaryFiles(const DictionaryDescriptor &d, IndexForm form, DictionaryFiles *files)
{
    ihmem_close(&files->index);
    files->sampled.Close();
    ihash_close(&files->collation);
    files->conv.reset();
    files->textPath = d.basePath + ".txt";
    files->recodeApplies = !d.charsetNamed;
    if ((!d.charset.empty() && !MakeCharsetConv(d.charset, files->conv)) || !TextFits(files->textPath))
        return false;
    if (LoadIndex(d.basePath + ".ind", form, files) && LoadCollation(d.collationPath, &files->collation))
        return true;
    ihmem_close(&files->index);
    files->sampled.Close();
    return false;
}
