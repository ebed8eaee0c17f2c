/*
 * Defines the program-wide calculation settings and the display texts of two choice lists.
 */
#include "calc/CalcSettings.h"

int g_bSiblingFormat = 0;
int g_bInvertSign = 0;
CCalcSettings theCalcSettings;

const char* XAxisText(int index)
{
    static const char* const texts[kXAxisChoiceCount] = {
        "上から下（絶対座標）", "下から上（絶対座標）", "左から右（絶対座標）",
        "右から左（絶対座標）", "リスト先頭 1 to 2",    "リスト先頭 2 to 1"};
    // An index outside the table gives an empty string rather than a null pointer.
    return index >= 0 && index < kXAxisChoiceCount ? texts[index] : "";
}

const char* FftWindowText(int index)
{
    static const char* const texts[4] = {"なし", "Hanning", "Hamming", "Blackman"};
    return index >= 0 && index < 4 ? texts[index] : "";
}
