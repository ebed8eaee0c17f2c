#pragma once
// The document's open image sources (a movie, an AVI, a multi-page TIFF), closed for a run and
// opened again after it (CZorvelDoc::CloseImageSources, ReopenImageSources).

#include <string>

struct CImageSourcePaths {
    std::string movie;
    std::string avi;
    std::string stack;
    // The frame rate the movie had: the run may open movies that set a rate of their own.
    double movieRate = 0.0;
};
