// Zorvel: the program's entry.

#include "app/ZorvelMain.h"

int main(int argc, char** argv)
{
    return ZorvelMain(argc, argv);
}
