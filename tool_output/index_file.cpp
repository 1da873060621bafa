/*
 * Saves an index through ihmem_save and judges success by the stream's error flag, with errno
 * cleared beforehand.
 */
#include "index_file.h"

#include <cerrno>

bool SaveIndex(const ihmem_index *ix, FILE *fp, const std::string &name, std::string *err)
{
    if (ix->entries == nullptr)
        return Fail(err, "no index to write to " + name);
    errno = 0;
    ihmem_save(ix, fp);
    if (std::ferror(fp))
        return FailErrno(err, "cannot write", name, errno);
    return true;
}
