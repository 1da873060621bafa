/*
** The tools' failures: a function that fails returns false and fills *err
** (which may be null) with a one-line message naming the file.
*/
#ifndef QUILLO_TOOL_ERRORS_H
#define QUILLO_TOOL_ERRORS_H

#include <cstring>
#include <string>

inline std::string ErrnoText(int e)
{
    return e != 0 ? std::strerror(e) : "unknown error";
}

inline bool Fail(std::string *err, const std::string &message)
{
    if (err != nullptr)
        *err = message;
    return false;
}

/* "what name: reason", e.g. "cannot write out.ind: No space left on device". */
inline bool FailErrno(std::string *err, const char *what, const std::string &name, int e)
{
    return Fail(err, std::string(what) + " " + name + ": " + ErrnoText(e));
}

#endif
