#include "browser/BatchConvert.h"

#include "browser/ConvSettings.h"
#include "browser/FileListing.h"
#include "document/AviOutput.h"
#include "document/ZorvelDoc.h"
#include "image/AviWriter.h"
#include "image/Dib.h"
#include "image/Tiff.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string UpperExtensionOf(const std::string& name)
{
    return Upper(LowerExtension(name));
}

// 8-bit grey and direct-colour pixels inverted in place; other formats stay.
void InvertPixels(CDib& image)
{
    const int bits = image.GetBitCount();
    if (!(bits == 8 || bits == 24 || bits == 32) || !image.GetBits())
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(image.GetWidth()) * (bits / 8);
    for (int r = 0; r < image.GetHeight(); ++r) {
        std::uint8_t* row = image.RowPtr(r);
        for (std::size_t i = 0; i < rowBytes; ++i)
            if (bits != 32 || i % 4 != 3)
                row[i] = static_cast<std::uint8_t>(255 - row[i]);
    }
}

}  // namespace

ConvOutputType OutputTypeOfName(const std::string& name)
{
    const std::string ext = UpperExtensionOf(name);
    if (ext == ".JPG")
        return {2, "*.jpg", ".jpg"};
    if (ext == ".TIF")
        return {3, "*.tif", ".tif"};
    if (ext == ".AVI")
        return {4, "*.avi", ".avi"};
    return {1, "*.bmp", ".bmp"};
}

std::string OutputTypeExtension(int type)
{
    switch (type) {
        case 1:
            return ".bmp";
        case 2:
            return ".jpg";
        case 3:
            return ".tif";
        case 4:
            return ".avi";
        default:
            return "";
    }
}

std::string ProposeOutputName(const std::string& inputTitle, int outputType)
{
    std::string prefix, digits;
    if (SplitTrailingNumber(inputTitle, prefix, digits) == 0)
        return {};
    if (prefix.empty())
        prefix = "Zvh_";
    else if (prefix.back() != '_' && prefix.back() != '-')
        prefix += '_';
    if (digits.empty())
        digits = "00000";
    return prefix + digits + OutputTypeExtension(outputType);
}

bool SplitOutputTitle(const std::string& title, int outputType, std::string& prefix,
                      std::string& number)
{
    if (title.empty())
        return false;
    if (outputType == 3 || outputType == 4) {
        prefix = title;
        number.clear();
        return true;
    }
    prefix.clear();
    number.clear();
    return SplitTrailingNumber(title, prefix, number) > 0;
}

InputKind ClassifyInput(const std::string& firstName)
{
    const std::string ext = UpperExtensionOf(firstName);
    if (ext == ".TIF")
        return InputKind::Stack;
    static const char* const kMovies[] = {
        ".MPG", ".MPEG", ".M1V",  ".VOB", ".AVI", ".FLV", ".GIF", ".MKV", ".MOV",  ".MP4", ".MTS",
        ".WMV", ".M2T",  ".M2TS", ".ASF", ".WM",  ".MPE", ".OGM", ".RM",  ".RMVB", ".MXF", ".M2V"};
    for (const char* movie : kMovies)
        if (ext == movie)
            return InputKind::Movie;
    return InputKind::Images;
}

std::vector<std::string> DoubleNames(const std::vector<std::string>& names)
{
    std::vector<std::string> doubled;
    doubled.reserve(names.size() * 2);
    for (const std::string& name : names) {
        doubled.push_back(name);
        doubled.push_back(name);
    }
    return doubled;
}

void FieldCodes(int fieldSplit, int fieldOrder, int fieldMode, int codes[2])
{
    if (fieldSplit) {
        codes[0] = fieldOrder == 0 ? 1 : 2;
        codes[1] = fieldOrder == 0 ? 2 : 1;
    } else {
        codes[0] = codes[1] = fieldMode == 1 ? 3 : 0;
    }
}

std::unique_ptr<CDib> ReadStillImage(const std::string& path)
{
    auto image = std::make_unique<CDib>();
    std::error_code ec;
    int ok = 0;
    if (fs::is_regular_file(path, ec)) {
        const std::string ext = UpperExtensionOf(path);
        if (ext == ".BMP")
            ok = image->ReadBmpFile(path);
        else if (ext == ".JPG" || ext == ".JPEG")
            ok = image->ReadJpeg(path);
        else if (ext == ".TIF" || ext == ".TIFF")
            ok = image->ReadTiff(path);
    }
    if (!ok) {
        platform::MessageBox(platform::Format(kReadFailMessage, path.c_str()), "error!",
                             platform::Icon::Warning);
        return nullptr;
    }
    return image;
}

// ----- CBatchFileStep ------------------------------------------------------------------------

CBatchFileStep::CBatchFileStep(CZorvelDoc* doc) : m_pDoc(doc)
{
}

CBatchFileStep::~CBatchFileStep()
{
    EndRun();
}

int CBatchFileStep::PositionSource(int frame)
{
    if (!m_pDoc)
        return -1;
    const bool open = (m_pDoc->m_pAviFrame && m_pDoc->m_nAviFirst < m_pDoc->m_nAviEnd) ||
                      m_pDoc->m_fpStack ||
                      (m_pDoc->m_pMovieReader && m_pDoc->m_llMovieFirst < m_pDoc->m_llMovieEnd);
    if (!open)
        return -1;
    return m_pDoc->SeekSourceFrame(frame) ? 1 : 0;
}

std::unique_ptr<CDib> CBatchFileStep::ReadInput(const CBatchFile& file)
{
    if (file.frame >= 0 && m_pDoc) {
        auto image = std::make_unique<CDib>();
        bool ok = false;
        if (m_pDoc->m_pAviFrame && m_pDoc->m_nAviFirst < m_pDoc->m_nAviEnd)
            ok = m_pDoc->ReadAviFrame(*image);
        else if (m_pDoc->m_fpStack)
            ok = m_pDoc->ReadStackPage(*image);
        else
            ok = m_pDoc->ReadMovieFrame(*image);
        if (!ok) {
            platform::MessageBox(platform::Format(kReadFailMessage, file.input.c_str()), "error!",
                                 platform::Icon::Warning);
            return nullptr;
        }
        return image;
    }
    return ReadStillImage(file.input);
}

bool CBatchFileStep::WriteOutput(CDib& image, const std::string& path)
{
    const int type = OutputTypeOfName(path).type;
    if (type == 4) {
        // A frame of another format is reported by the AVI output, which then closes.
        if (m_bAviFailed)
            return false;
        if (!m_pAvi) {
            m_pAvi = std::make_unique<CAviOutput>();
            m_pAvi->m_nAviOutTotal = std::max(1, m_nAviFrames);
            if (!m_pAvi->Start(image, path)) {
                m_bAviFailed = true;
                return false;
            }
            return true;
        }
        if (!m_pAvi->IsOpen() || !m_pAvi->Append(image)) {
            m_bAviFailed = true;
            return false;
        }
        return true;
    }
    if (type == 3 && m_nPageCount > 1) {
        if (!m_pStack) {
            m_pStack = std::make_unique<CTiffWriter>();
            if (!m_pStack->Open(path, theConversionOptions.TiffByteOrder)) {
                m_pStack.reset();
                return false;
            }
        }
        return image.WriteTiffBody(*m_pStack) != 0;
    }
    std::error_code ec;
    if (fs::exists(path, ec)) {
        int answer = 0;
        switch (theConversionOptions.ExistPolicy) {
            case 0:
                break;
            case 2:
                answer = 2;
                break;
            default:
                if (m_askOverwrite) {
                    answer = m_askOverwrite(path);
                } else {
                    const platform::Answer a = platform::MessageBox(
                        platform::Format("%s\nはすでにあります。上書きしますか？", path.c_str()),
                        platform::kAppCaption, platform::Icon::Question,
                        platform::Buttons::YesNoCancel);
                    answer = a == platform::Answer::Yes ? 0 : a == platform::Answer::No ? 1 : 2;
                }
        }
        if (answer == 1)
            return true;
        if (answer == 2)
            return false;
    }
    return image.SaveByType(path, 0, type, theConversionOptions.TiffByteOrder) != 0;
}

bool CBatchFileStep::RunFile(const CBatchFile& file)
{
    std::unique_ptr<CDib> image = ReadInput(file);
    if (!image)
        return false;
    if (theConversionOptions.Monochrome && !image->IsGrey()) {
        auto grey = std::make_unique<CDib>(image->GetWidth(), image->GetHeight(), 8);
        if (grey->IsEmpty() || !grey->ConvertToGrey(image.get()))
            return false;
        image = std::move(grey);
    }
    if (theConversionOptions.Invert)
        InvertPixels(*image);
    if (!WriteOutput(*image, file.output))
        return false;
    ++m_nWritten;
    m_pLast = std::move(image);
    return true;
}

void CBatchFileStep::EndRun()
{
    if (m_pAvi) {
        m_pAvi->Close();
        m_pAvi.reset();
    }
    if (m_pStack) {
        m_pStack->Close();
        m_pStack.reset();
    }
    m_bAviFailed = false;
}
