/*
 * Supplies the default prompts: messages go to platform::MessageBox under the application caption,
 * and every dialog is answered without asking anyone.
 */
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

std::optional<ResultFileChoice> CCalcPrompts::AskResultFile(const ResultFileRequest&)
{
    // No result file is chosen, so the output step writes nothing.
    return std::nullopt;
}

std::optional<std::string> CCalcPrompts::ChooseImageFile(const std::string&, const std::string&)
{
    return std::nullopt;
}

CCalcPrompts& DefaultCalcPrompts()
{
    static CCalcPrompts prompts;
    return prompts;
}
