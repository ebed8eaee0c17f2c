#pragma once
// Shared helpers of the tests: temporary folders, running outside tools with an argument list,
// and skipping checks whose tool is missing (only when run by hand: scripts/test sets
// ZORVEL_REQUIRE_TOOLS, and then a missing tool fails the test).

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace testsupport {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// A small file system of the test's own (a tmpfs mounted in a temporary folder, which needs
// root), that Fill() makes as full as a full disk: a write to a new file then fails. Unmounted
// when it goes.
class SmallFileSystem {
public:
    explicit SmallFileSystem(std::size_t bytes = 256 * 1024);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool Mounted() const { return m_mounted; }
    // Why the mount was refused.
    const std::string& Refusal() const { return m_refusal; }
    const std::filesystem::path& Path() const { return m_mount; }
    std::filesystem::path operator/(std::string_view name) const { return m_mount / name; }
    // Takes up all the space left; true when a write now fails for want of it.
    bool Fill();

private:
    TempDir m_dir;
    std::filesystem::path m_mount;
    bool m_mounted = false;
    std::string m_refusal;
};

// The user a test takes on where the rights of the file system must bind: nobody:nogroup when
// the tests run as root (for whom no permission bit binds), else the user running them.
struct PlainUser {
    unsigned uid = 0;
    unsigned gid = 0;
};
PlainUser UnprivilegedUser();
// Runs `body` in a child process as UnprivilegedUser() and returns its result (0..255); -1
// when the child could not be made or could not give up the rights of root. When the tests run
// as root the child is also a member of `groups` besides its own group.
int RunUnprivileged(const std::function<int()>& body, const std::vector<unsigned>& groups = {});

struct ToolResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program found on PATH with the given arguments (no shell), feeding `input` to stdin.
ToolResult RunTool(const std::vector<std::string>& args, std::string_view input = {});
bool HasTool(std::string_view name);
// Runs ImageMagick's convert on `file` with `args` after it. ImageMagick scales a TIFF colour
// map's 16-bit values by 255 / 65535, so it reads a map of 8-bit components x 256 (as 8-bit
// palettes are written) one level low where libtiff takes each value's high byte: a palette TIFF
// is handed over as libtiff's tiff2rgba makes it.
ToolResult RunConvert(const std::filesystem::path& file, const std::vector<std::string>& args);
// Debian's python3 (with numpy and scipy from install-deps), not a user's own interpreter.
std::string Python();
// Runs a Python script with arguments; the script's stdout is returned in the result.
ToolResult RunPython(std::string_view script, const std::vector<std::string>& args = {});
bool HasPythonModule(std::string_view module);
bool ToolsRequired();

std::filesystem::path DataPath(std::string_view relative);
std::string ReadFile(const std::filesystem::path& path);
// Writes `bytes` as the whole file, making its folder first.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);
// A folder under `root` whose path is at least `chars` characters long, of ASCII and Japanese
// names, made with the file "fig.ref" in it.
std::filesystem::path LongFolder(const std::filesystem::path& root, int chars);
// Writes a black 24-bit BMP of the given size; false when it cannot be written.
bool WriteBlankBmp(const std::filesystem::path& path, int width = 64, int height = 48);
// A grey 64 x 48 movie of one level per frame, coded by ffmpeg with `codec` (its encoder
// options). Returns each frame's level at pixel (row 12, column 10) as ffmpeg decodes it; empty
// when the movie could not be made.
std::vector<int> MakeGreyMovie(const std::filesystem::path& path, const std::vector<int>& levels,
                               const std::vector<std::string>& codec);

}  // namespace testsupport

// Skips the test when a tool is missing, or fails it when tools are required.
#define REQUIRE_TOOL(name)                                                                    \
    do {                                                                                      \
        if (!::testsupport::HasTool(name)) {                                                  \
            if (::testsupport::ToolsRequired())                                               \
                FAIL() << "required tool missing: " << (name);                                \
            GTEST_SKIP() << (name) << " is not installed (scripts/install-deps installs it)"; \
        }                                                                                     \
    } while (0)

#define REQUIRE_PYTHON_MODULE(module)                                               \
    do {                                                                            \
        if (!::testsupport::HasPythonModule(module)) {                              \
            if (::testsupport::ToolsRequired())                                     \
                FAIL() << "required python module missing: " << (module);           \
            GTEST_SKIP() << "python3-" << (module)                                  \
                         << " is not installed (scripts/install-deps installs it)"; \
        }                                                                           \
    } while (0)

// Skips the test when the file system of a SmallFileSystem could not be mounted (not root).
#define REQUIRE_SMALL_FILE_SYSTEM(fs)                                                         \
    do {                                                                                      \
        if (!(fs).Mounted())                                                                  \
            GTEST_SKIP() << "a small file system cannot be mounted here: " << (fs).Refusal(); \
    } while (0)
