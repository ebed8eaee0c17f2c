#pragma once
// The read-only mark of a file as this system keeps it: no write bit for the file's owner, read
// from the mode (root may write anything, so the rights of the user running are no guide). The
// file-exists questions show it and their 上書き clears it; a save told to write over every
// existing file refuses a marked one, as removing a read-only file fails on the platform.

#include <filesystem>

namespace platform {

bool IsReadOnlyMode(unsigned mode);
// Whether the file a path stands for (links followed) carries the mark; false when there is none.
bool HasReadOnlyMark(const std::filesystem::path& path);
// Gives the file its owner's write bit back (the other bits and the times stay). True when the
// file carries no mark afterwards.
bool ClearReadOnlyMark(const std::filesystem::path& path);

}  // namespace platform
