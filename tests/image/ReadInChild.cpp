/*
 * Runs an image reader in a process of its own, started with posix_spawn on the reader-child
 * program with the reader name, the image path and a messages path in a temporary folder. It then
 * collects that process's exit status, its messages file and its peak memory in kilobytes. When
 * the spawn or the wait fails, result is returned untouched.
 */
#include "ImageFileUtil.h"

#include "support/TestSupport.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace imagefile {

ChildRead ReadInChild(const std::string& reader, const std::filesystem::path& file)
{
    ChildRead result;
    testsupport::TempDir dir;
    const std::string image = file.string(), messages = (dir / "messages.txt").string();
    char* const argv[] = {const_cast<char*>(ZORVEL_READER_CHILD), const_cast<char*>(reader.c_str()),
                          const_cast<char*>(image.c_str()), const_cast<char*>(messages.c_str()),
                          nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0)
        return result;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return result;
    // This is only a fallback: a .peak file written by the child replaces it below.
    result.peakKilobytes = usage.ru_maxrss;
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    std::error_code ec;
    if (std::filesystem::exists(messages, ec))
        result.messages = testsupport::ReadFile(messages);
    // The child's own peak when it could tell it (see ReaderChild.cpp).
    if (std::filesystem::exists(messages + ".peak", ec))
        result.peakKilobytes = std::stol(testsupport::ReadFile(messages + ".peak"));
    return result;
}

}  // namespace imagefile
