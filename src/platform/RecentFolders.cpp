/*
 * Keeps a history most recent first: promoting B in [A, B, C] gives [B, A, C]; a new folder in a
 * full history drops the last.
 */
#include "platform/RecentFolders.h"

#include <algorithm>

void PromoteFolder(std::vector<std::string>& history, const std::string& folder,
                   std::size_t capacity)
{
    auto it = std::find(history.begin(), history.end(), folder);
    if (it != history.end())
        history.erase(it);
    history.insert(history.begin(), folder);
    if (history.size() > capacity)
        history.resize(capacity);
}
