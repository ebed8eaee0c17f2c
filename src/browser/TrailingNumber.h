#pragma once
// File stems that end in a frame or serial number ("img_0012", "*Cell_00003").

#include <string>
#include <string_view>

// Splits `stem` into the part before its trailing run of the digits 0..9 and that run, cut to
// its last 9 digits (so that it always reads as an int). Returns the length of the part before.
int SplitTrailingNumber(std::string_view stem, std::string& prefix, std::string& digits);
