#pragma once
// Placement files: plain text, one x/y pair per line ("%lg", then one or more of ',', tab or
// blank, then "%lg"), no header; anything after y is ignored.

#include "figure/Vec2.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

// The pairs of a decoded file, or nothing after the refusal was shown (a line without x,
// separators and y, a number that is not finite, or no line at all).
std::optional<std::vector<Vec2>> ParsePlacementText(std::string_view text);
// Reads and parses a file; an unreadable file gets the load-failure report.
std::optional<std::vector<Vec2>> ReadPlacementFile(const std::filesystem::path& path);

// Where the pairs are placed: origin plus the pair turned by the reference's angle.
struct PlacementReference {
    Vec2 origin{0.0, 0.0};
    double angle = 0.0;  // radians
};
// Converts read pairs into image points: with `convert`, a pair in length units per
// 1000 pixels of `scale` (u = 0.001 x / scale); then origin + (cos a, sin a) * (u, v).
std::vector<Vec2> PlacePairs(const std::vector<Vec2>& pairs, bool convert, double scale,
                             const PlacementReference& reference);
