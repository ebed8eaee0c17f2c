#include "calc/FrameLoader.h"

#include "document/ParamRecord.h"
#include "document/PointFile.h"
#include "document/ZorvelDoc.h"
#include "image/Dib.h"
#include "image/Dib16bit.h"
#include "image/FrameTreatment.h"
#include "image/RGBquad.h"

#include <cctype>
#include <filesystem>

namespace {

CFrameLoader* g_pFrameLoader = nullptr;
CFrameHook* g_pFrameHook = nullptr;

}  // namespace

std::string UpperFileExtension(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

bool IsFrameSourceFile(const std::string& path)
{
    const std::string ext = UpperFileExtension(path);
    return ext == ".TIF" || ext == ".TIFF" || IsMovieFile(ext, 0);
}

std::unique_ptr<CDib> CDirectFrameLoader::LoadFrame(CZorvelDoc& doc, const std::string& path,
                                                    bool fromSource, int field)
{
    auto image = std::make_unique<CDib>();
    bool ok;
    if (fromSource) {
        if (doc.m_pAviFrame && doc.m_nAviFirst < doc.m_nAviEnd)
            ok = doc.ReadAviFrame(*image);
        else if (doc.m_fpStack)
            ok = doc.ReadStackPage(*image);
        else
            ok = doc.ReadMovieFrame(*image);
    } else {
        const std::string ext = UpperFileExtension(path);
        if (ext == ".BMP" || ext == ".DIB")
            ok = image->ReadBmpFile(path) != 0;
        else if (ext == ".TIF" || ext == ".TIFF")
            ok = image->ReadTiff(path) != 0;
        else if (ext == ".JPG" || ext == ".JPEG")
            ok = image->ReadJpeg(path) != 0;
        else
            ok = false;
    }
    if (ok)
        image = MeasuredFrame(std::move(image), field);
    if (!ok || !image) {
        ReportLoadFailure(path);
        return nullptr;
    }
    return image;
}

std::unique_ptr<CDib> MeasuredFrame(std::unique_ptr<CDib> frame, int field)
{
    if (!frame)
        return nullptr;
    const int bits = frame->GetBitCount();
    if (bits == 24 || bits == 32) {
        auto grey = std::make_unique<CDib>(frame->GetWidth(), frame->GetHeight(), 8);
        if (grey->IsEmpty() || !grey->ConvertToGrey(frame.get()))
            return nullptr;
        frame = std::move(grey);
    }
    ApplyFieldChoice(*frame, field, theProcessParams.tone_adjust);
    if (theDisplaySettings.useOriginalIntensity) {
        // Figures read a 12- or 16-bit frame's full samples through a CDib16bit.
        if (frame->GetSamples16()) {
            auto wide = std::make_unique<CDib16bit>();
            if (!wide->CopyFrom(frame.get()))
                return nullptr;
            return wide;
        }
        return frame;
    }
    if (!frame->Is8Bit())
        return frame;
    auto shown = std::make_unique<CDib>(frame->GetWidth(), frame->GetHeight(), 8);
    if (shown->IsEmpty() || !shown->CopyGreyMapped(frame.get(), 1))
        return nullptr;
    return shown;
}

CFrameLoader& DefaultFrameLoader()
{
    static CDirectFrameLoader loader;
    return loader;
}

void SetFrameLoader(CFrameLoader* loader)
{
    g_pFrameLoader = loader;
}

CFrameLoader& FrameLoader()
{
    return g_pFrameLoader ? *g_pFrameLoader : DefaultFrameLoader();
}

CFrameHook* FrameHook()
{
    return g_pFrameHook;
}

void SetFrameHook(CFrameHook* hook)
{
    g_pFrameHook = hook;
}
