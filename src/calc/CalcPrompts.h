#pragma once
// What a calculation asks of the user: its stop messages, notes and yes/no questions, and the
// Length dialog. The default forwards the messages to platform::MessageBox (which a test's
// RecordingUi scripts); a pane, a batch run or a test may install its own.

#include "platform/Ui.h"

#include <string>
#include <string_view>

class CCalcPrompts {
public:
    virtual ~CCalcPrompts() = default;
    virtual platform::Answer Ask(std::string_view text, platform::Icon icon,
                                 platform::Buttons buttons);
    // The Length dialog with the statistics text and the mean length; true when the user chose
    // to write the file ("Save as ..."), which is also the answer when nobody is asked.
    virtual bool ShowLengthDialog(const std::string& text, double meanLength);

    // An OK message box.
    void Tell(std::string_view text, platform::Icon icon = platform::Icon::None)
    {
        Ask(text, icon, platform::Buttons::Ok);
    }
};

// The prompts used when a calculation has none of its own.
CCalcPrompts& DefaultCalcPrompts();
