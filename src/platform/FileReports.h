#pragma once
// The document framework's reports of a file that could not be read or written, each naming the
// file: a file that cannot be opened (also one that cannot be created or replaced for writing),
// and a save that failed while writing. Every writer of the program's files, images and movies
// among them, tells its failure through these.

#include <filesystem>

namespace platform {

// "ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。" and the path.
void ReportLoadFailure(const std::filesystem::path& path);
// "ﾄﾞｷｭﾒﾝﾄの保存に失敗しました。" and the path.
void ReportSaveFailure(const std::filesystem::path& path);

}  // namespace platform
