#pragma once
// Texts typed into the program's integer fields (a row's number, the renumber base) and what
// each reader makes of them: blanks, signs and digits read as C atoi reads them, anything else
// refused. One table for every reader.

#include <climits>
#include <optional>
#include <vector>

namespace testsupport {

struct TypedInteger {
    const char* text;
    std::optional<int> value;  // none: refused
};

inline const std::vector<TypedInteger>& TypedIntegers()
{
    static const std::vector<TypedInteger> cases = {
        {"120", 120},
        {"+3", 3},
        {" -7", -7},
        {" 40 ", 40},
        {"-0", 0},
        // atoi: one sign, then the digits up to the first other character; none read as 0.
        {"--5", 0},
        {"+-3", 0},
        {"- 3", 0},
        {"3 4", 3},
        {"5-3", 5},
        {"-", 0},
        {"+", 0},
        {" ", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        // Other characters.
        {"1a", std::nullopt},
        {"1.5", std::nullopt},
        {"0x10", std::nullopt},
        {"abc", std::nullopt},
        {"\t5", std::nullopt},
        {"", std::nullopt},
        // A number int cannot hold.
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    return cases;
}

}  // namespace testsupport
