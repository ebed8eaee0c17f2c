#pragma once
// Helpers of the calculation tests: scripted prompts, rows and columns made from literals, and
// exchanging arrays with the python oracles through files.

#include "calc/CalcColumn.h"
#include "calc/CalcPrompts.h"
#include "calc/CalcSource.h"
#include "calc/CalcV.h"
#include "document/RowRecord.h"
#include "platform/Numbers.h"
#include "support/TestSupport.h"

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace calctest {

// Records every message; answers from a queue, then with the first button.
class ScriptedPrompts : public CCalcPrompts {
public:
    platform::Answer Ask(std::string_view text, platform::Icon icon,
                         platform::Buttons buttons) override
    {
        texts.emplace_back(text);
        icons.push_back(icon);
        if (!answers.empty()) {
            platform::Answer a = answers.front();
            answers.pop_front();
            return a;
        }
        return platform::DefaultAnswer(buttons);
    }
    bool ShowLengthDialog(const std::string& text, double mean) override
    {
        lengthText = text;
        lengthMean = mean;
        ++lengthDialogs;
        return lengthAnswer;
    }
    // Answers the result-file dialog from `resultFiles`: Cancel for an empty entry or an empty
    // queue, else OK on the path with the entry's options, or with the preset ones.
    struct ResultFileAnswer {
        std::filesystem::path path;
        std::optional<ResultFileOptions> options;
    };
    std::optional<ResultFileChoice> AskResultFile(const ResultFileRequest& request) override
    {
        resultRequests.push_back(request);
        if (resultFiles.empty())
            return std::nullopt;
        std::optional<ResultFileAnswer> answer = resultFiles.front();
        resultFiles.pop_front();
        if (!answer)
            return std::nullopt;
        ResultFileChoice choice;
        choice.path = answer->path.string();
        choice.folder = answer->path.parent_path().string() + "/";
        choice.options = answer->options ? *answer->options : request.options;
        return choice;
    }
    std::optional<std::string> ChooseImageFile(const std::string& title,
                                               const std::string& folder) override
    {
        imageRequests.push_back({title, folder});
        if (imageFiles.empty())
            return std::nullopt;
        std::optional<std::string> file = imageFiles.front();
        imageFiles.pop_front();
        return file;
    }
    bool Saw(std::string_view part) const
    {
        for (const std::string& t : texts)
            if (t.find(part) != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> texts;
    std::vector<platform::Icon> icons;
    std::deque<platform::Answer> answers;
    std::deque<std::optional<ResultFileAnswer>> resultFiles;
    std::vector<ResultFileRequest> resultRequests;
    std::deque<std::optional<std::string>> imageFiles;
    std::vector<std::pair<std::string, std::string>> imageRequests;
    std::string lengthText;
    double lengthMean = 0.0;
    int lengthDialogs = 0;
    bool lengthAnswer = true;
};

// Rows owned by the fixture, handed to a CCalcSourceData.
class RowSet {
public:
    CRowRecord& Add(int number)
    {
        m_rows.push_back(std::make_unique<CRowRecord>(kRowKindImage, "r.bmp", number, ""));
        source.m_workRows.push_back(m_rows.back().get());
        return *m_rows.back();
    }
    CCalcSourceData source;

private:
    std::vector<std::unique_ptr<CRowRecord>> m_rows;
};

inline CCalcColumn Column(std::string name, std::vector<double> values)
{
    return CCalcColumn(std::move(name), std::move(values));
}

inline const CCalcColumn* Find(const CalcColumnList& list, std::string_view name)
{
    for (const CCalcColumn& c : list)
        if (c.m_strName == name)
            return &c;
    return nullptr;
}

inline std::vector<std::string> Names(const CalcColumnList& list)
{
    std::vector<std::string> names;
    for (const CCalcColumn& c : list)
        names.push_back(c.m_strName);
    return names;
}

// Values one per line, written with 17 significant digits.
inline void WriteValues(const std::filesystem::path& path, const std::vector<double>& values)
{
    std::string text;
    for (double v : values)
        text += platform::Format("%.17g\n", v);
    testsupport::WriteFile(path, text);
}

// Whitespace-separated doubles of a tool's output.
inline std::vector<double> ParseValues(const std::string& text)
{
    std::vector<double> values;
    std::istringstream in(text);
    std::string token;
    while (in >> token)
        values.push_back(platform::ToDouble(token));
    return values;
}

}  // namespace calctest
