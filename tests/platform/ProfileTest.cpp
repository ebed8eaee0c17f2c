/*
 * Tests the in-memory profile for integer and string reads with fallbacks, for backslash-separated
 * subsections and the removal of a section's tree, and for swapping the process-wide profile that
 * GetProfile returns.
 */
#include "platform/Profile.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Profile, ReadsWithFallbacks)
{
    MemoryProfile p;
    EXPECT_EQ(p.GetInt("Settings", "AVI_type", 3), 3);
    p.WriteInt("Settings", "AVI_type", 1);
    p.WriteString("Settings", "Path", "/usr/bin/x");
    p.WriteString("Settings", "Broken", "12abc");
    EXPECT_EQ(p.GetInt("Settings", "AVI_type", 3), 1);
    // "12abc" is not a whole integer, so GetInt gives the fallback 7, not the prefix 12.
    EXPECT_EQ(p.GetInt("Settings", "Broken", 7), 7);
    EXPECT_EQ(p.GetString("Settings", "Path"), "/usr/bin/x");
    EXPECT_EQ(p.GetString("Other", "Path", "none"), "none");
}

TEST(Profile, SubSectionsAndRemoveTree)
{
    MemoryProfile p;
    p.WriteString("UserDef\\raw", "Width", "640");
    p.WriteString("UserDef\\raw\\deep", "x", "1");
    p.WriteString("UserDef\\img", "Width", "512");
    // UserDefX shares the prefix UserDef but is another section: it must neither be listed under
    // UserDef nor go with its tree.
    p.WriteString("UserDefX", "k", "v");
    // Only direct children are listed, in name order rather than write order; raw\deep adds
    // nothing beyond raw.
    EXPECT_EQ(p.SubSections("UserDef"), (std::vector<std::string>{"img", "raw"}));
    p.RemoveTree("UserDef\\raw");
    EXPECT_EQ(p.SubSections("UserDef"), (std::vector<std::string>{"img"}));
    p.RemoveTree("UserDef");
    EXPECT_TRUE(p.SubSections("UserDef").empty());
    EXPECT_EQ(p.GetString("UserDefX", "k"), "v");
}

TEST(Profile, ProcessProfileCanBeReplaced)
{
    // SetProfile returns the profile it replaces; handing it back at the end leaves the process
    // profile as it was for other tests.
    auto old = SetProfile(std::make_unique<MemoryProfile>());
    GetProfile().WriteInt("S", "k", 5);
    EXPECT_EQ(GetProfile().GetInt("S", "k", 0), 5);
    SetProfile(std::move(old));
}
