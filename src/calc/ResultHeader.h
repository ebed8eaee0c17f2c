#pragma once
// The comment lines ("*...") at the top of a result file: where the data came from and with
// which settings it was calculated, one writer per calculation kind. Each overwrites `out` with
// the whole header (UTF-8) and returns the number the writer's line count starts at.

#include <string>
#include <string_view>

class CParamRecord;

// Calculation kinds passed with every result write.
inline constexpr int kCalcBending = 0;
inline constexpr int kCalcPath = 4;
inline constexpr int kCalcStereo = 5;
inline constexpr int kCalcFigure = 6;

int WriteBendHeader(const CParamRecord& record, std::string& out, std::string_view folder,
                    std::string_view file);
int WritePathHeader(const CParamRecord& record, std::string& out, std::string_view folder,
                    std::string_view file);
int WriteStereoHeader(const CParamRecord& record, std::string& out, std::string_view folder,
                      std::string_view file);
int WriteFigureHeader(const CParamRecord& record, std::string& out, std::string_view folder,
                      std::string_view file);
// Batch image analysis (every other kind).
int WriteBatchHeader(const CParamRecord& record, std::string& out, std::string_view folder,
                     std::string_view file);

// The writer of a kind.
int WriteResultHeader(int kind, const CParamRecord& record, std::string& out,
                      std::string_view folder, std::string_view file);
