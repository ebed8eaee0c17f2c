/*
 * Shared helpers behind the tests. TempDir makes a private folder with mkdtemp and removes it when
 * it goes; SmallFileSystem owns one and mounts a size-limited tmpfs inside it. RunUnprivileged
 * forks a child that gives up root before running a body. RunTool spawns a program with three
 * pipes and polls them together, so feeding stdin and reading output cannot block each other.
 * RunConvert, RunPython, HasPythonModule, IsPaletteTiff and MakeGreyMovie are all built on
 * RunTool. HasTool keeps one process-wide cache under a mutex.
 */
#include "support/TestSupport.h"

#include "image/Dib.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <algorithm>
#include <fstream>
#include <grp.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

// The process's own environment is handed to every spawned tool unchanged.
extern char** environ;

namespace testsupport {

TempDir::TempDir()
{
    std::filesystem::path base = std::filesystem::temp_directory_path();
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so `pattern` then
    // holds the real path.
    std::string pattern = (base / "zorvel-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir()
{
    // The error_code overload keeps the destructor from throwing; a folder that cannot be removed
    // is left behind silently.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

// m_mount is built from m_dir, which works only because m_dir is declared before m_mount in the
// class.
SmallFileSystem::SmallFileSystem(std::size_t bytes) : m_mount(m_dir / "small")
{
    std::filesystem::create_directory(m_mount);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    // mount needs root. On refusal the strerror text is kept for REQUIRE_SMALL_FILE_SYSTEM's skip
    // message. mode=0777 lets a child of RunUnprivileged write there too.
    if (::mount("zorvel-test", m_mount.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) ==
        0)
        m_mounted = true;
    else
        m_refusal = std::strerror(errno);
}

SmallFileSystem::~SmallFileSystem()
{
    // MNT_DETACH unmounts even while a file inside is still open, leaving a plain folder for
    // m_dir's destructor to remove.
    if (m_mounted)
        ::umount2(m_mount.c_str(), MNT_DETACH);
}

bool SmallFileSystem::Fill()
{
    if (!m_mounted)
        return false;
    const int fd = ::open((m_mount / ".filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const std::string block(4096, 'f');
    bool full = false;
    // Writes 4096-byte blocks until one fails; a short final write still returns a positive count,
    // so the next write is the one that fails. Only ENOSPC counts as full.
    for (;;) {
        const ssize_t n = ::write(fd, block.data(), block.size());
        if (n < 0) {
            full = errno == ENOSPC;
            break;
        }
    }
    ::close(fd);
    return full;
}

PlainUser UnprivilegedUser()
{
    // Root becomes 65534:65534; any other user keeps its own effective ids, so the child then runs
    // as the caller.
    if (::geteuid() == 0)
        return {65534, 65534};
    return {static_cast<unsigned>(::geteuid()), static_cast<unsigned>(::getegid())};
}

int RunUnprivileged(const std::function<int()>& body, const std::vector<unsigned>& groups)
{
    const std::vector<gid_t> members(groups.begin(), groups.end());
    // Buffered stdio output is flushed first, so it is not written twice, once by each process.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // Only root changes identity. The final geteuid check confirms root is really gone. Exit
        // code 255 marks failure, so a body whose result has low byte 255 (for example -1) also
        // comes back as -1.
        if (::geteuid() == 0) {
            const PlainUser user = UnprivilegedUser();
            // Groups first: once the user is given up, they can no longer be changed.
            if (::setgroups(members.size(), members.data()) != 0 || ::setgid(user.gid) != 0 ||
                ::setuid(user.uid) != 0 || ::geteuid() == 0)
                ::_exit(255);
        }
        // Only the low byte of the result survives an exit status: 256 reads as 0, 300 as 44.
        const int result = body();
        std::fflush(nullptr);
        ::_exit(result & 0xFF);
    }
    int status = 0;
    // waitpid is retried when a signal interrupts it.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    // A child killed by a signal is reported as -1, the same as a failed identity change.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

ToolResult RunTool(const std::vector<std::string>& args, std::string_view input)
{
    ToolResult result;
    int inPipe[2], outPipe[2], errPipe[2];
    // O_CLOEXEC keeps the parent's ends out of the child; the dup2 copies on 0, 1 and 2 lose the
    // flag, so they survive exec.
    if (pipe2(inPipe, O_CLOEXEC) || pipe2(outPipe, O_CLOEXEC) || pipe2(errPipe, O_CLOEXEC))
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp searches PATH for argv[0] and returns an error number, not -1.
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends must be closed here: while outPipe[1] stayed open in the parent, reading
    // outPipe[0] would never see end of file.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    if (rc != 0) {
        close(inPipe[1]);
        close(outPipe[0]);
        close(errPipe[0]);
        result.err = "cannot start " + args[0];
        return result;
    }
    std::size_t written = 0;
    // With no input, stdin is closed at once so the child reads end of file. Otherwise it is made
    // non-blocking, so a large input is written in pieces between reads and never stalls while the
    // child waits for its output to be drained.
    if (input.empty()) {
        close(inPipe[1]);
        inPipe[1] = -1;
    } else {
        fcntl(inPipe[1], F_SETFL, O_NONBLOCK);
    }
    bool outOpen = true, errOpen = true;
    char buf[65536];
    // The pollfd set is rebuilt every turn because streams drop out as they finish; the loop ends
    // when both outputs hit end of file and stdin is closed.
    while (outOpen || errOpen || inPipe[1] >= 0) {
        pollfd fds[3];
        int n = 0;
        int outIdx = -1, errIdx = -1, inIdx = -1;
        if (outOpen) {
            fds[n] = {outPipe[0], POLLIN, 0};
            outIdx = n++;
        }
        if (errOpen) {
            fds[n] = {errPipe[0], POLLIN, 0};
            errIdx = n++;
        }
        if (inPipe[1] >= 0) {
            fds[n] = {inPipe[1], POLLOUT, 0};
            inIdx = n++;
        }
        if (poll(fds, n, -1) < 0)
            break;
        // Any revents, including POLLHUP, triggers a read. A read of 0 or an error marks that
        // stream finished, and up to 64 KiB is taken per turn.
        auto drain = [&](int idx, int fd, bool& open, std::string& sink) {
            if (idx >= 0 && fds[idx].revents) {
                ssize_t r = read(fd, buf, sizeof buf);
                if (r <= 0)
                    open = false;
                else
                    sink.append(buf, static_cast<std::size_t>(r));
            }
        };
        drain(outIdx, outPipe[0], outOpen, result.out);
        drain(errIdx, errPipe[0], errOpen, result.err);
        if (inIdx >= 0 && fds[inIdx].revents) {
            // When the child has closed its stdin, POLLERR arrives without POLLOUT; w is then -1
            // and the input is given up.
            ssize_t w = (fds[inIdx].revents & POLLOUT)
                            ? write(inPipe[1], input.data() + written, input.size() - written)
                            : -1;
            if (w > 0)
                written += static_cast<std::size_t>(w);
            if (w < 0 || written == input.size()) {
                close(inPipe[1]);
                inPipe[1] = -1;
            }
        }
    }
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    // The child is reaped only after both outputs closed; a signal death gives exitCode -1.
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

namespace {

bool IsPaletteTiff(const std::filesystem::path& file)
{
    // The extension is lowercased, so ".TIF" matches too.
    std::string ext = file.extension().string();
    for (char& ch : ext)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (ext != ".tif" && ext != ".tiff")
        return false;
    // Without tiffinfo, out is empty and the file counts as not palette, so it goes to convert
    // unchanged.
    return RunTool({"tiffinfo", file.string()}).out.find("palette color") != std::string::npos;
}

}  // namespace

ToolResult RunConvert(const std::filesystem::path& file, const std::vector<std::string>& args)
{
    // ImageMagick's page choice ("stack.tif[1]") stays on the name handed over.
    std::string name = file.string(), page;
    // "stack.tif[1]" splits into name "stack.tif" and page "[1]". The page is added back on
    // whichever file convert reads.
    if (const std::size_t open = name.rfind('[');
        open != std::string::npos && !name.empty() && name.back() == ']') {
        page = name.substr(open);
        name.erase(open);
    }
    std::string source = name, rgba;
    if (IsPaletteTiff(name)) {
        std::string pattern = (std::filesystem::temp_directory_path() / "rgba-XXXXXX.tif").string();
        // The suffix length 4 keeps ".tif" after the random part, so the tools see a TIFF name.
        const int fd = ::mkstemps(pattern.data(), 4);
        if (fd < 0)
            return {};
        ::close(fd);
        rgba = pattern;
        // Every directory of the file is converted, so a page number keeps its meaning.
        const ToolResult made = RunTool({"tiff2rgba", "-c", "none", name, rgba});
        if (made.exitCode != 0) {
            // The temporary RGBA file is removed on every path once it has been made.
            std::filesystem::remove(rgba);
            return made;
        }
        source = rgba;
    }
    std::vector<std::string> command{"convert", source + page};
    command.insert(command.end(), args.begin(), args.end());
    ToolResult result = RunTool(command);
    if (!rgba.empty())
        std::filesystem::remove(rgba);
    return result;
}

bool HasTool(std::string_view name)
{
    // One cache for the whole process: each name is looked up once, so a tool installed mid-run is
    // not seen. std::less<> lets find take the string_view directly.
    static std::mutex mutex;
    static std::map<std::string, bool, std::less<>> cache;
    std::lock_guard lock(mutex);
    auto it = cache.find(name);
    if (it != cache.end())
        return it->second;
    bool found = false;
    // A name with a slash, such as Python()'s path, is checked as given. Otherwise each PATH entry
    // is tried, and empty entries are skipped.
    if (name.find('/') != std::string_view::npos) {
        found = access(std::string(name).c_str(), X_OK) == 0;
    } else if (const char* path = std::getenv("PATH")) {
        std::stringstream ss(path);
        std::string dir;
        while (!found && std::getline(ss, dir, ':'))
            found = !dir.empty() && access((dir + "/" + std::string(name)).c_str(), X_OK) == 0;
    }
    cache.emplace(std::string(name), found);
    return found;
}

std::string Python()
{
    return "/usr/bin/python3";
}

ToolResult RunPython(std::string_view script, const std::vector<std::string>& args)
{
    std::vector<std::string> argv{Python(), "-c", std::string(script)};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunTool(argv);
}

bool HasPythonModule(std::string_view module)
{
    // A module counts as present when "import <module>" exits with 0.
    if (!HasTool(Python()))
        return false;
    return RunTool({Python(), "-c", "import " + std::string(module)}).exitCode == 0;
}

bool ToolsRequired()
{
    // Any non-empty value other than "0", such as "1" or "yes", makes tools required.
    const char* v = std::getenv("ZORVEL_REQUIRE_TOOLS");
    return v && *v && std::string_view(v) != "0";
}

std::filesystem::path DataPath(std::string_view relative)
{
    return std::filesystem::path(ZORVEL_TEST_DATA_DIR) / relative;
}

std::string ReadFile(const std::filesystem::path& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::filesystem::path LongFolder(const std::filesystem::path& root, int chars)
{
    // Counts UTF-8 lead bytes, so each three-byte Japanese character counts once.
    const auto characters = [](const std::string& utf8) {
        // Every byte but a continuation byte starts a character.
        return std::count_if(utf8.begin(), utf8.end(),
                             [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    };
    std::filesystem::path folder = root;
    // Even steps add 36 Japanese characters (the 9-character name four times), odd steps add 60
    // copies of 'a' + i ('b' at i = 1). The path can overshoot `chars` by up to one segment.
    for (int i = 0; characters(folder.string()) < chars; ++i) {
        std::string name;
        if (i % 2)
            name = std::string(60, static_cast<char>('a' + i));
        else
            for (int k = 0; k < 4; ++k)
                name += "長い名前のフォルダ";
        folder /= name;
    }
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "fig.ref") << "x";
    return folder;
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes)
{
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool WriteBlankBmp(const std::filesystem::path& path, int width, int height)
{
    CDib dib(width, height, 24);
    if (!dib.CreateSection())
        return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = dib.WriteBmp(f) != 0;
    // fclose is checked as well, since a buffered write error may show only when the file is
    // closed.
    return std::fclose(f) == 0 && ok;
}

std::vector<int> MakeGreyMovie(const std::filesystem::path& path, const std::vector<int>& levels,
                               const std::vector<std::string>& codec)
{
    // One byte per grey pixel, 3072 per frame; levels {0, 255} give 6144 raw bytes.
    constexpr std::size_t kFrameBytes = 64 * 48;
    const std::filesystem::path raw = path.string() + ".raw";
    std::string bytes;
    for (int level : levels)
        bytes.append(kFrameBytes, static_cast<char>(level));
    WriteFile(raw, bytes);
    // Raw video has no header, so size, pixel format and rate must all be given.
    std::vector<std::string> args = {"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt",
                                     "gray",   "-s", "64x48", "-r", "25", "-i",       raw.string()};
    args.insert(args.end(), codec.begin(), codec.end());
    args.push_back(path.string());
    const ToolResult made = RunTool(args);
    std::filesystem::remove(raw);
    if (made.exitCode != 0)
        return {};
    const ToolResult decoded = RunTool(
        {"ffmpeg", "-v", "error", "-i", path.string(), "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    std::vector<int> truth;
    if (decoded.exitCode != 0)
        return truth;
    // Samples byte 778 (row 12, column 10) of each decoded frame. The result has one entry per
    // decoded frame, which may differ from levels.size().
    for (std::size_t at = 12 * 64 + 10; at < decoded.out.size(); at += kFrameBytes)
        truth.push_back(static_cast<unsigned char>(decoded.out[at]));
    return truth;
}

}  // namespace testsupport
