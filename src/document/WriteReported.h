#pragma once
// A document file written with the document framework's reports.

#include <filesystem>
#include <string_view>

// Saves `bytes` as the file at `path` (platform::AtomicWrite's safety): a file that cannot be
// opened for writing gets the load-failure report, a failure while writing the save-failure
// report; false then, with the file as it was.
bool WriteFileReported(const std::filesystem::path& path, std::string_view bytes);
