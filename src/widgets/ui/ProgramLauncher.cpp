#include "widgets/ui/ProgramLauncher.h"

#include "shell/ProgramLocator.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Our own fork and exec rather than the toolkit's: the arguments go to the program as the bytes
// they are (file names need not be valid UTF-8), and a program that cannot be started is known
// from its exec error. Detached, the program runs as a grandchild that nobody waits for, and the
// result is 0; otherwise the program is our child and the result its process id, to be waited
// for. -1 when the program did not start.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments,
            const std::string& workingFolder, bool detached)
{
    if (!IsExecutableFile(program))
        return -1;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const char* folder = workingFolder.empty() ? nullptr : workingFolder.c_str();

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return -1;
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        ::close(report[0]);
        ::setsid();
        const pid_t grandchild = detached ? ::fork() : 0;
        if (grandchild == 0) {
            ::signal(SIGPIPE, SIG_DFL);
            if (!folder || ::chdir(folder) == 0)
                ::execv(argv[0], argv.data());
            const int error = errno;
            [[maybe_unused]] const ssize_t n = ::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        if (grandchild < 0) {
            const int error = errno;
            [[maybe_unused]] const ssize_t n = ::write(report[1], &error, sizeof error);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    if (detached) {
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // The exec closes the report pipe: nothing to read means the program runs.
    int error = 0;
    ssize_t n;
    while ((n = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (n == 0)
        return detached ? 0 : child;
    if (!detached) {
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return -1;
}

}  // namespace

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingFolder)
{
    return Spawn(program, arguments, workingFolder, true) >= 0;
}

bool StartProgramWatched(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& workingFolder, QObject* owner,
                         std::function<void(bool)> finished)
{
    const pid_t child = Spawn(program, arguments, workingFolder, false);
    if (child < 0)
        return false;
    // Its end is looked for between the window's events (an opener may also run its program in
    // the foreground and end only with it). The watch outlives `owner`, so the child is reaped
    // even when nobody is left to hear of it.
    auto* watch = new QTimer(QCoreApplication::instance());
    watch->setInterval(50);
    QObject::connect(watch, &QTimer::timeout, watch,
                     [watch, child, hasOwner = owner != nullptr,
                      listener = QPointer<QObject>(owner), finished = std::move(finished)] {
                         int status = 0;
                         const pid_t done = ::waitpid(child, &status, WNOHANG);
                         if (done == 0 || (done < 0 && errno == EINTR))
                             return;
                         watch->stop();
                         watch->deleteLater();
                         const bool succeeded =
                             done == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
                         if (finished && (listener || !hasOwner))
                             finished(succeeded);
                     });
    watch->start();
    return true;
}
