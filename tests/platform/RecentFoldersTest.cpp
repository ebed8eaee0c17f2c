/*
 * Table test of PromoteFolder: each case copies a history, promotes one folder under a capacity
 * and compares the whole list, covering an empty list, an entry already present further down, an
 * entry already first, a new entry into a full list and a known entry in a full list.
 */
#include "platform/RecentFolders.h"

#include <gtest/gtest.h>

TEST(RecentFolders, PromoteFolderMovesToTheFrontAndKeepsTheCapacity)
{
    using List = std::vector<std::string>;
    const struct {
        List before;
        std::string folder;
        std::size_t capacity;
        List after;
    } cases[] = {
        {{}, "/a/", 10, {"/a/"}},
        {{"/a/", "/b/", "/c/"}, "/c/", 10, {"/c/", "/a/", "/b/"}},  // an equal entry moves up
        {{"/a/", "/b/"}, "/a/", 10, {"/a/", "/b/"}},
        {{"/a/", "/b/", "/c/"}, "/d/", 3, {"/d/", "/a/", "/b/"}},  // the last one drops out
        {{"/a/", "/b/", "/c/"}, "/b/", 3, {"/b/", "/a/", "/c/"}},  // full, and nothing drops
    };
    for (const auto& c : cases) {
        List history = c.before;
        PromoteFolder(history, c.folder, c.capacity);
        EXPECT_EQ(history, c.after) << c.folder;
    }
}
