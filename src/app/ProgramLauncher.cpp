/*
 * Starts a program detached from this process, with its arguments and working folder, after
 * checking that its path names an executable file; returns false when either step fails.
 */
#include "app/ProgramLauncher.h"

#include "shell/ProgramLocator.h"

#include <QProcess>
#include <QStringList>

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingFolder)
{
    if (!IsExecutableFile(program))
        return false;
    QStringList args;
    for (const std::string& a : arguments)
        args << QString::fromStdString(a);
    return QProcess::startDetached(QString::fromStdString(program), args,
                                   QString::fromStdString(workingFolder));
}
