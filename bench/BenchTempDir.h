#pragma once
// A folder of a benchmark's own under the temporary folder: a name no other run shares (two
// benchmark programs, or two runs of one, side by side never meet in their files), removed with
// everything in it when the folder object goes, which for ProgramTempDir is at the program's end.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace benchtools {

class TempDir {
public:
    explicit TempDir(const std::string& prefix)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder for " + prefix);
        m_path = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// The program's folder, made on first use and removed when the program ends.
inline const TempDir& ProgramTempDir()
{
    static const TempDir dir("zorvel-bench");
    return dir;
}

}  // namespace benchtools
