#include "document/PlacementFile.h"

#include "document/PointFile.h"
#include "platform/AtomicFile.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "platform/Ui.h"

#include <cmath>

namespace {

// "%lg%[,\t ]%lg"
bool ScanPair(std::string_view line, Vec2& pair)
{
    std::size_t used = 0;
    double x = platform::ToDouble(line, &used);
    if (!used)
        return false;
    std::size_t pos = used;
    std::size_t sep = pos;
    while (pos < line.size() && (line[pos] == ',' || line[pos] == '\t' || line[pos] == ' '))
        ++pos;
    if (pos == sep)
        return false;
    double y = platform::ToDouble(line.substr(pos), &used);
    if (!used)
        return false;
    // Positions that are no numbers would place frames nowhere.
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    pair = Vec2(x, y);
    return true;
}

void ShowFormatMessage()
{
    platform::MessageBox(
        "不正なデータファイルです。\nデータファイルの形式：\nx_0   y_0\n...   ...\n...   ...\n"
        "x_n   y_N\n");
}

}  // namespace

std::optional<std::vector<Vec2>> ParsePlacementText(std::string_view text)
{
    std::vector<Vec2> pairs;
    for (std::string_view line : platform::SplitLines(text)) {
        Vec2 pair;
        if (!ScanPair(line, pair)) {
            ShowFormatMessage();
            return std::nullopt;
        }
        pairs.push_back(pair);
    }
    if (pairs.empty()) {
        ShowFormatMessage();
        return std::nullopt;
    }
    return pairs;
}

std::optional<std::vector<Vec2>> ReadPlacementFile(const std::filesystem::path& path)
{
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes)) {
        ReportLoadFailure(path);
        return std::nullopt;
    }
    return ParsePlacementText(platform::DecodeText(bytes));
}

std::vector<Vec2> PlacePairs(const std::vector<Vec2>& pairs, bool convert, double scale,
                             const PlacementReference& reference)
{
    const Vec2 rotation(std::cos(reference.angle), std::sin(reference.angle));
    std::vector<Vec2> points;
    points.reserve(pairs.size());
    for (Vec2 p : pairs) {
        Vec2 uv = convert ? Vec2(0.001 * p.real() / scale, 0.001 * p.imag() / scale) : p;
        points.push_back(reference.origin + rotation * uv);
    }
    return points;
}
