/*
 * Holds the program's single CShellDocExtras, built on first call.
 */
#include "shell/ShellDoc.h"

CShellDocExtras& DocExtras()
{
    static CShellDocExtras extras;
    return extras;
}
