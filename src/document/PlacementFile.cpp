/*
 * Reads placement files of x/y pairs and turns the pairs into image points. ReadPlacementFile
 * loads the file's bytes, decodes them to text and passes the text to ParsePlacementText, which
 * scans each line with ScanPair and gives up at the first line that fails. A line without a pair
 * gets the format box and a pair that is not finite gets the bad-line report. PlacePairs then
 * takes the accepted pairs, optionally converts them from length units, turns them by the
 * reference angle and adds the reference origin.
 */
#include "document/PlacementFile.h"

#include "document/PointFile.h"
#include "platform/AtomicFile.h"
#include "platform/FileReports.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "platform/Ui.h"

#include <cmath>

namespace {

// "%lg%[,\t ]%lg"; a number no double holds (an overflow, "inf", "nan") is OutOfRange.
platform::NumberScan ScanPair(std::string_view line, Vec2& pair)
{
    using platform::NumberScan;
    std::size_t used = 0;
    double x = 0, y = 0;
    const NumberScan first = platform::ScanDouble(line, x, &used);
    if (first == NumberScan::NoNumber)
        return first;
    // `sep` marks where the separators would start, so a line with no ',', tab or blank after x
    // (for example "1.5x2") is refused as NoNumber.
    std::size_t pos = used;
    std::size_t sep = pos;
    while (pos < line.size() && (line[pos] == ',' || line[pos] == '\t' || line[pos] == ' '))
        ++pos;
    if (pos == sep)
        return NumberScan::NoNumber;
    const NumberScan second = platform::ScanDouble(line.substr(pos), y, &used);
    if (second == NumberScan::NoNumber)
        return second;
    // Both numbers must be scanned before OutOfRange is chosen, so "inf" alone is NoNumber (no
    // pair), while "inf 2" is OutOfRange.
    if (first != NumberScan::Number || second != NumberScan::Number)
        return NumberScan::OutOfRange;
    // `pair` is written only when both numbers are finite, so a refused line leaves the caller's
    // value untouched.
    pair = Vec2(x, y);
    return NumberScan::Number;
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
    int lineNumber = 0;
    // Lines are counted from 1 so that the bad-line report names the line as a person counts it.
    for (std::string_view line : platform::SplitLines(text)) {
        ++lineNumber;
        Vec2 pair;
        switch (ScanPair(line, pair)) {
            case platform::NumberScan::Number:
                pairs.push_back(pair);
                break;
            case platform::NumberScan::NoNumber:
                ShowFormatMessage();
                return std::nullopt;
            case platform::NumberScan::OutOfRange:
                // The pair is there, but would place frames nowhere.
                ReportBadLine(lineNumber, line);
                return std::nullopt;
        }
    }
    // A text without a single line is refused with the same format box as a malformed line.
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
        platform::ReportLoadFailure(path);
        return std::nullopt;
    }
    return ParsePlacementText(platform::DecodeText(bytes));
}

std::vector<Vec2> PlacePairs(const std::vector<Vec2>& pairs, bool convert, double scale,
                             const PlacementReference& reference)
{
    // The cosine and sine are taken once for all pairs; with angle 0 the turn leaves each pair as
    // it is and only the origin is added.
    const Vec2 rotation(std::cos(reference.angle), std::sin(reference.angle));
    std::vector<Vec2> points;
    points.reserve(pairs.size());
    for (Vec2 p : pairs) {
        // Example: p = (500, 200) with scale 2 gives uv = (0.25, 0.1); without `convert` the pair
        // is used as read.
        Vec2 uv = convert ? Vec2(0.001 * p.real() / scale, 0.001 * p.imag() / scale) : p;
        points.push_back(reference.origin + rotation * uv);
    }
    return points;
}
