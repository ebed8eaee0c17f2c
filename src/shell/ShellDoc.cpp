#include "shell/ShellDoc.h"

CShellDocExtras& DocExtras()
{
    static CShellDocExtras extras;
    return extras;
}

int WorkCountIndex(int paneKind, int flag)
{
    const bool set = (flag & 3) != 0;
    switch (paneKind) {
        case 0:
        case 1:
            return set ? 1 : 0;
        case 4:
            return set ? 3 : 2;
        case 7:
            return 3;
        case 5:
            return set ? 5 : 4;
        default:
            return 6;
    }
}
