#include "DictionaryFiles.h"

#include "Charset.h"
#include "RegularFile.h"
#include "collation_file.h"

#include <wx/string.h>
#include <wx/strconv.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <unordered_map>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// An 8-bit set read byte by byte through the charset library's table, as
// the folding and the lookup read it. The toolkit's own converter for
// windows-1255 and windows-1258 holds a letter back for a combining mark
// that may follow and fails on a text that ends in one, so such a cell
// showed as ISO-8859-1. It derives from wxCSConv only for the type the
// callers keep; none of that class's own converting is used.
class ByteTableConv : public wxCSConv {
public:
    explicit ByteTableConv(const ByteCharacters &codes) : wxCSConv(wxFONTENCODING_ISO8859_1), codes_(codes)
    {
        for (int b = 255; b >= 0; b--)
            if (codes_[size_t(b)] != kNoCharacter)
                bytes_[codes_[size_t(b)]] = char(b);
    }

    size_t ToWChar(wchar_t *dst, size_t dstLen, const char *src, size_t srcLen) const override
    {
        if (srcLen == wxNO_LEN)
            srcLen = std::strlen(src) + 1;  // the NUL as well, as the toolkit counts
        if (dst != nullptr && dstLen < srcLen)
            return wxCONV_FAILED;
        for (size_t i = 0; i < srcLen; i++) {
            const uint32_t c = codes_[static_cast<unsigned char>(src[i])];
            if (c == kNoCharacter)
                return wxCONV_FAILED;
            if (dst != nullptr)
                dst[i] = wchar_t(c);
        }
        return srcLen;
    }

    size_t FromWChar(char *dst, size_t dstLen, const wchar_t *src, size_t srcLen) const override
    {
        if (srcLen == wxNO_LEN)
            srcLen = std::wcslen(src) + 1;
        if (dst != nullptr && dstLen < srcLen)
            return wxCONV_FAILED;
        for (size_t i = 0; i < srcLen; i++) {
            const auto hit = bytes_.find(uint32_t(src[i]));
            if (hit == bytes_.end())
                return wxCONV_FAILED;
            if (dst != nullptr)
                dst[i] = hit->second;
        }
        return srcLen;
    }

    size_t GetMBNulLen() const override { return 1; }
    bool IsUTF8() const override { return false; }
    wxMBConv *Clone() const override { return new ByteTableConv(*this); }

private:
    ByteCharacters codes_;
    std::unordered_map<uint32_t, char> bytes_;
};

} // namespace

// Only the sets the charset library knows, the ones dictbuild writes; the
// toolkit's font mapper is never asked, as it would read, and could create,
// a configuration file, and knows sets of more than a byte a character,
// which the lookup cannot read.
bool MakeCharsetConv(const std::string &charset, std::unique_ptr<wxCSConv> &conv)
{
    const std::string canonical = CanonicalCharset(charset);
    if (canonical.empty())
        return false;
    if (canonical == "UTF-8") {
        conv = std::make_unique<wxCSConv>(wxFONTENCODING_UTF8);
        return conv->IsOk();
    }
    // ISO-8859-1 and US-ASCII keep bytes as they are.
    const ByteCharacters *codes = CharactersOfBytes(canonical);
    if (codes == nullptr || canonical == "ISO-8859-1" || canonical == "US-ASCII") {
        conv.reset();
        return codes != nullptr;
    }
    conv = std::make_unique<ByteTableConv>(*codes);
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
    if (LoadIndex(d.basePath + ".ind", form, files) && LoadCollationFile(d.collationPath, &files->collation).read)
        return true;
    ihmem_close(&files->index);
    files->sampled.Close();
    return false;
}
