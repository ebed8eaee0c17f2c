#pragma once
// Folder histories are most recent first: a folder used again moves to the front.

#include <cstddef>
#include <string>
#include <vector>

// Moves a folder to the front of a folder history of `capacity` entries: an equal entry moves
// up, otherwise the last entry drops out.
void PromoteFolder(std::vector<std::string>& history, const std::string& folder,
                   std::size_t capacity = 10);
