#pragma once
// Starting outside programs: always a program path with an argument list, never a command line
// for a shell, so no file name is ever read as a command.

#include <functional>
#include <string>
#include <vector>

class QObject;

// Starts the program detached; true when it started. An empty or non-executable path fails.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingFolder = {});

// Starts the program as a child whose end is watched from the event loop, never waited for:
// `finished` gets true when it exits with status 0, false for another status or a signal.
// False (and no call) when it did not start. Once `owner` is gone `finished` is not called,
// but the child is still reaped when it ends; the program itself is never stopped.
bool StartProgramWatched(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& workingFolder, QObject* owner,
                         std::function<void(bool)> finished);
