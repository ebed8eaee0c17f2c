#pragma once
// Where the image of one row of a frame run comes from. The run decides what each row stands
// for (a still file, or a frame of a movie or TIFF stack that it opens as the document's source
// and makes current); the loader reads that image. CDirectFrameLoader reads still files by
// their extension and the current frame of the document's open source; the image view's
// sequence step can take its place (SetFrameLoader).

#include <string>

class CDib;
class CZorvelDoc;

class CFrameLoader {
public:
    virtual ~CFrameLoader() = default;
    // Reads the still file `path`, or with `fromSource` the current frame of the document's
    // open source, into `image`. `field` is the part of a video frame the row stands for
    // (0 the whole frame, 1 and 2 a field, 3 the adjusted frame). False after its own message.
    virtual bool LoadFrame(CZorvelDoc& doc, const std::string& path, bool fromSource, int field,
                           CDib& image) = 0;
};

class CDirectFrameLoader : public CFrameLoader {
public:
    // Fields are not separated: every row reads its whole frame.
    bool LoadFrame(CZorvelDoc& doc, const std::string& path, bool fromSource, int field,
                   CDib& image) override;
};

// The loader frame runs use unless one is set (a CDirectFrameLoader).
CFrameLoader& DefaultFrameLoader();
// Null restores the default; the loader is not owned.
void SetFrameLoader(CFrameLoader* loader);
CFrameLoader& FrameLoader();

// The upper-cased extension of a path with its dot ("" without one).
std::string UpperFileExtension(const std::string& path);
// A multi-page TIFF or a movie, opened as the document's image source by frame runs.
bool IsFrameSourceFile(const std::string& path);
