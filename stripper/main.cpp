/*
 * Passes the command line to StripperMain and exits with its status.
 */
#include "striper.h"

int main(int argc, char **argv)
{
    return StripperMain(argc, argv);
}
