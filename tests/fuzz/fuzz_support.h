// Helpers shared by the fuzz targets: streams over the input bytes, splitting
// one input into several files, and a scratch folder.
#ifndef QUILLO_FUZZ_SUPPORT_H
#define QUILLO_FUZZ_SUPPORT_H

#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzz {

// A read-only stream over bytes; fmemopen refuses a size of 0 on some
// C libraries, so an empty input reads from an empty temporary file.
inline FILE *OpenBytes(const std::string &bytes)
{
    if (bytes.empty())
        return std::tmpfile();
    return fmemopen(const_cast<char *>(bytes.data()), bytes.size(), "r");
}

// The parts of an input, separated by lines holding only "%%"; the newline
// before such a line belongs to the separator, so a binary part can end in
// any byte. An input starting with "%%" has an empty first part, and two
// "%%" lines in a row an empty part between them. The seeds are readable
// this way, and each target's dictionary file names the separator so the
// fuzzer keeps and moves it. Missing parts are empty.
inline std::vector<std::string> SplitParts(const uint8_t *data, size_t size, size_t n)
{
    static const std::string sep = "\n%%\n";
    std::string all(reinterpret_cast<const char *>(data), size);
    std::vector<std::string> parts;
    size_t from = 0, pos = 0;
    if (all.compare(0, 3, "%%\n") == 0 && n > 1) {
        parts.emplace_back();
        from = 3;
        pos = 2;
    }
    while (parts.size() + 1 < n) {
        size_t at = all.find(sep, pos);
        if (at == std::string::npos)
            break;
        parts.push_back(at > from ? all.substr(from, at - from) : std::string());
        from = at + sep.size();
        pos = from - 1;  // the separator's newline may start the next one
    }
    parts.push_back(from < all.size() ? all.substr(from) : std::string());
    parts.resize(n);
    return parts;
}

// The lines of a text, each without its newline.
inline std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> out;
    size_t from = 0;
    while (from < text.size()) {
        size_t nl = text.find('\n', from);
        if (nl == std::string::npos)
            nl = text.size();
        out.push_back(text.substr(from, nl - from));
        from = nl + 1;
    }
    return out;
}

// A scratch folder, made once per process and emptied between inputs.
class ScratchDir {
public:
    ScratchDir()
    {
        // Memory-backed when there is such a folder: files are written and
        // read for every input.
        std::string tmpl = access("/dev/shm", W_OK) == 0 ? "/dev/shm/quillo-fuzz-XXXXXX"
                                                         : "/tmp/quillo-fuzz-XXXXXX";
        if (mkdtemp(&tmpl[0]) == nullptr)
            std::abort();
        path_ = tmpl;
    }
    ~ScratchDir() { Remove(true); }
    const std::string &path() const { return path_; }
    std::string File(const std::string &name) const { return path_ + "/" + name; }

    void Write(const std::string &name, const std::string &bytes) const
    {
        FILE *fp = std::fopen(File(name).c_str(), "wb");
        if (fp == nullptr)
            std::abort();
        std::fwrite(bytes.data(), 1, bytes.size(), fp);
        std::fclose(fp);
    }

    std::string Read(const std::string &name) const
    {
        std::string out;
        FILE *fp = std::fopen(File(name).c_str(), "rb");
        if (fp == nullptr)
            return out;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0)
            out.append(buf, n);
        std::fclose(fp);
        return out;
    }

    // Empties the folder; with self, removes it too.
    void Remove(bool self = false) const
    {
        nftw(path_.c_str(), RemoveOne, 8, FTW_DEPTH | FTW_PHYS);
        if (!self)
            mkdir_again();
    }

private:
    static int RemoveOne(const char *p, const struct stat *, int, struct FTW *) { return ::remove(p); }
    void mkdir_again() const { ::mkdir(path_.c_str(), 0700); }
    std::string path_;
};

}  // namespace fuzz

#endif
