#pragma once
// Starting outside programs: always a program path with an argument list, never a command line
// for a shell, so no file name is ever read as a command.

#include <string>
#include <vector>

// Starts the program detached; true when it started. An empty or non-executable path fails.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingFolder = {});
