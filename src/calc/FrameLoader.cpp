#include "calc/FrameLoader.h"

#include "document/PointFile.h"
#include "document/ZorvelDoc.h"
#include "image/Dib.h"

#include <cctype>
#include <filesystem>

namespace {

CFrameLoader* g_pFrameLoader = nullptr;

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

bool CDirectFrameLoader::LoadFrame(CZorvelDoc& doc, const std::string& path, bool fromSource, int,
                                   CDib& image)
{
    bool ok;
    if (fromSource) {
        if (doc.m_pAviFrame && doc.m_nAviFirst < doc.m_nAviEnd)
            ok = doc.ReadAviFrame(image);
        else if (doc.m_fpStack)
            ok = doc.ReadStackPage(image);
        else
            ok = doc.ReadMovieFrame(image);
    } else {
        const std::string ext = UpperFileExtension(path);
        if (ext == ".BMP" || ext == ".DIB")
            ok = image.ReadBmpFile(path) != 0;
        else if (ext == ".TIF" || ext == ".TIFF")
            ok = image.ReadTiff(path) != 0;
        else if (ext == ".JPG" || ext == ".JPEG")
            ok = image.ReadJpeg(path) != 0;
        else
            ok = false;
    }
    if (!ok)
        ReportLoadFailure(path);
    return ok;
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
