#pragma once
// What a calculation asks of the user: its stop messages, notes and yes/no questions, the
// Length dialog, the result-file dialog and the search for a missing image file. The default
// forwards the messages to platform::MessageBox (which a test's RecordingUi scripts) and asks
// no dialog: without a dialog no result file is chosen, so nothing is written. A pane, a batch
// run or a test may install its own.

#include "browser/FileDialogLogic.h"
#include "platform/Ui.h"

#include <optional>
#include <string>
#include <string_view>

// The result-file dialog's types: the calculations' (".dat" first) and those of their 3-D matrix
// form (".txt" first). The enabling rules go by position (ApplyResultFileFilter).
inline constexpr const char* kResultFilter =
    "PLA Data Files(*.dat)|*.dat|Text Files(*.txt)|*.txt|CSV Files(*.csv)|*.csv|Zorvel_L "
    "Files(*.zvl)|*.zvl|All Files(*.*)|*.*||";
inline constexpr const char* kResultMatrixFilter =
    "Text Files(*.txt)|*.txt|PLA Data Files(*.dat)|*.dat|CSV Files(*.csv)|*.csv|Zorvel_L "
    "Files(*.zvl)|*.zvl|All Files(*.*)|*.*||";

// What the output step presets in the result-file dialog.
struct ResultFileRequest {
    std::string fileName;  // the default name
    std::string filter;    // "text|pattern|...||"
    std::string title;
    int filterIndex = 1;  // 1-based position of the file type shown first
    ResultFileOptions options;
};

// What the user chose in it.
struct ResultFileChoice {
    std::string path;    // the file to write
    std::string folder;  // its folder, ending with '/'
    ResultFileOptions options;
};

class CCalcPrompts {
public:
    virtual ~CCalcPrompts() = default;
    virtual platform::Answer Ask(std::string_view text, platform::Icon icon,
                                 platform::Buttons buttons);
    // The Length dialog with the statistics text and the mean length; true when the user chose
    // to write the file ("Save as ..."), which is also the answer when nobody is asked.
    virtual bool ShowLengthDialog(const std::string& text, double meanLength);
    // The result-file dialog; nothing when it was cancelled or cannot be shown.
    virtual std::optional<ResultFileChoice> AskResultFile(const ResultFileRequest& request);
    // An open dialog for one existing image or movie file, starting in `folder`; nothing when
    // cancelled or when it cannot be shown.
    virtual std::optional<std::string> ChooseImageFile(const std::string& title,
                                                       const std::string& folder);

    // An OK message box.
    void Tell(std::string_view text, platform::Icon icon = platform::Icon::None)
    {
        Ask(text, icon, platform::Buttons::Ok);
    }
};

// The prompts used when a calculation has none of its own.
CCalcPrompts& DefaultCalcPrompts();
