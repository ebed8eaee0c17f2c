#pragma once
// The document's open image sources (a movie, an AVI, a multi-page TIFF), closed for a run and
// opened again after it (CZorvelDoc::CloseImageSources, ReopenImageSources). Every run that reads
// frames (batch conversion and measurement, the calculation panes' frame runs and their batch
// calculation) reads them through the image view's sequence step, which shows nothing, between
// these two: the view keeps the loaded row's picture, and its source is back at that row's
// frame.

#include <cstdint>
#include <string>

struct CImageSourcePaths {
    std::string movie;
    std::string avi;
    std::string stack;
    // The frame rate the movie had: the run may open movies that set a rate of their own.
    double movieRate = 0.0;
    // The frame each source was at, made current again when it is opened again.
    std::int64_t movieFrame = -1;
    int aviFrame = -1;
    int stackPage = -1;
};
