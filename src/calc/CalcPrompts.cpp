#include "calc/CalcPrompts.h"

platform::Answer CCalcPrompts::Ask(std::string_view text, platform::Icon icon,
                                   platform::Buttons buttons)
{
    return platform::MessageBox(text, platform::kAppCaption, icon, buttons);
}

bool CCalcPrompts::ShowLengthDialog(const std::string&, double)
{
    return true;
}

CCalcPrompts& DefaultCalcPrompts()
{
    static CCalcPrompts prompts;
    return prompts;
}
