/*
 * Compares outputs with inputs by file identity and refuses the first pair that matches.
 */
#include "input_output_apart.h"

#include <sys/stat.h>

#include "tool_errors.h"

bool CheckOutputsAreNoInputs(const std::vector<std::string> &inputs, const std::vector<std::string> &outputs,
                             std::string *err)
{
    for (const std::string &output : outputs) {
        struct stat out;
        if (stat(output.c_str(), &out) != 0)
            continue;  // not there yet: no input
        for (const std::string &input : inputs) {
            struct stat in;
            // Device and inode together identify a file, so "a.tab" and its hard link "b.tab"
            // match though their names differ.
            if (stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
                return Fail(err, "cannot write " + output + " over the input " + input);
        }
    }
    return true;
}
