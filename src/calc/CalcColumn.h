#pragma once
// A named column of numbers: what every calculation produces and the result writer writes.
// Lists hold their columns by value in output order; emptying a list deletes its columns, and
// a column moves from one list into another with std::move.

#include <string>
#include <vector>

class CCalcColumn {
public:
    CCalcColumn() = default;
    CCalcColumn(std::string name, std::vector<double> values)
        : m_strName(std::move(name)), m_values(std::move(values))
    {
    }

    std::string GetName() const { return m_strName; }
    int Count() const { return static_cast<int>(m_values.size()); }

    std::string m_strName;
    std::vector<double> m_values;
};

using CalcColumnList = std::vector<CCalcColumn>;

inline void DeleteCalcColumns(CalcColumnList& list)
{
    list.clear();
}
