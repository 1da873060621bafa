/*
** An output file written to a temporary file beside its target and renamed
** into place by Rename, so a failed run leaves the target as it was.
*/
#ifndef QUILLO_OUTPUT_FILE_H
#define QUILLO_OUTPUT_FILE_H

#include <cstdio>
#include <memory>
#include <string>

/* A target that exists and is no regular file (a device, a pipe) is
** written directly. The destructor removes a temporary file that was not
** renamed, and so does a fatal signal once RemoveTemporariesOnSignals has
** been called (signal_cleanup.h). Functions that fail fill *err with a message naming the target. */
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;
    ~OutputFile();

    /* Creates the temporary file. false when the target cannot be written
    ** (missing or read-only folder, a folder as target). */
    bool Open(const std::string &target, bool binary, std::string *err);
    FILE *file() const { return fp_; }
    const std::string &target() const { return target_; }

    /* Flushes, syncs and closes the file (false on any write error), leaving
    ** the temporary file in place for Rename. */
    bool Finish(std::string *err);
    /* Renames the finished temporary file onto the target. */
    bool Rename(std::string *err);
    /* Closes and removes the temporary file, if any. */
    void Discard();

private:
    std::string target_;  /* the name the user gave */
    std::string final_;   /* the path renamed onto (symbolic links resolved) */
    std::string temp_;    /* empty when writing the target directly */
    FILE *fp_ = nullptr;
    std::unique_ptr<char[]> buffer_;  /* fp_'s buffer; outlives it */
};

#endif
