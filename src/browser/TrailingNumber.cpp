/*
 * Splits a stem at its trailing digit run by scanning back from the end; "img_0012" gives prefix
 * "img_", digits "0012" and 4.
 */
#include "browser/TrailingNumber.h"

int SplitTrailingNumber(std::string_view stem, std::string& prefix, std::string& digits)
{
    std::size_t end = stem.size();
    while (end > 0 && stem[end - 1] >= '0' && stem[end - 1] <= '9')
        --end;
    prefix.assign(stem.substr(0, end));
    std::string_view run = stem.substr(end);
    if (run.size() > 9)
        run.remove_prefix(run.size() - 9);
    digits.assign(run);
    return static_cast<int>(end);
}
