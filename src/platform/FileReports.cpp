/*
 * Shows a warning box under the program's caption with a load or save failure text followed by the
 * file's path.
 */
#include "platform/FileReports.h"

#include "platform/Ui.h"

namespace platform {

void ReportLoadFailure(const std::filesystem::path& path)
{
    MessageBox("ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。\n" + path.string(), kAppCaption, Icon::Warning);
}

void ReportSaveFailure(const std::filesystem::path& path)
{
    MessageBox("ﾄﾞｷｭﾒﾝﾄの保存に失敗しました。\n" + path.string(), kAppCaption, Icon::Warning);
}

}  // namespace platform
