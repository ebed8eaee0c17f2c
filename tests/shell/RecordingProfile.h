/*
 * Wraps platform::MemoryProfile so a test can check what was read and in what order things were
 * written. Each read or write is logged as "section/key" before the base class handles it, and
 * RemoveTree logs "remove <section>". FirstWrite and WasRead then search those two logs.
 */
#pragma once
// An in-memory profile that remembers the order of its writes and which keys were read.

#include "platform/Profile.h"

#include <string>
#include <vector>

class RecordingProfile : public platform::MemoryProfile {
public:
    std::optional<std::string> ReadString(std::string_view section,
                                          std::string_view key) const override
    {
        // reads is mutable so that this const override can still log.
        reads.push_back(std::string(section) + "/" + std::string(key));
        return MemoryProfile::ReadString(section, key);
    }
    void WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override
    {
        writes.push_back(std::string(section) + "/" + std::string(key));
        MemoryProfile::WriteString(section, key, value);
    }
    void RemoveTree(std::string_view section) override
    {
        // The "remove " prefix keeps tree removals apart from "section/key" names, so
        // FirstWrite("remove x") finds them.
        writes.push_back("remove " + std::string(section));
        MemoryProfile::RemoveTree(section);
    }
    // Index of the first write whose name starts with `prefix`, -1 when none.
    int FirstWrite(const std::string& prefix) const
    {
        // compare(0, prefix.size(), prefix) is zero only when the write begins with prefix. For
        // example, "a/" matches "a/b". The first match wins, so comparing two indexes tells which
        // write came first.
        for (std::size_t i = 0; i < writes.size(); ++i)
            if (writes[i].compare(0, prefix.size(), prefix) == 0)
                return static_cast<int>(i);
        return -1;
    }
    bool WasRead(const std::string& name) const
    {
        // Only an exact "section/key" match counts.
        for (const auto& r : reads)
            if (r == name)
                return true;
        return false;
    }

    mutable std::vector<std::string> reads;
    std::vector<std::string> writes;
};
