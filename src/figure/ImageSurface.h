#pragma once
// The surface that draws figures into an image's own pixels (a saved picture, a copied
// selection, the frames of a run that draws the shown figures). The views draw with the window
// system's painter, so the program installs a maker that draws with the views' own surface and
// a saved picture has the pixels the view shows, wide pens included; without one (a program
// without windows) the raster surface draws. What is drawn is in the image once the surface is
// gone.

#include "figure/DrawSurface.h"

#include <functional>
#include <memory>

using ImageSurfaceMaker = std::function<std::unique_ptr<CDrawSurface>(CDib& image)>;

// Installs the maker (none: the raster surface); returns the one it replaced.
ImageSurfaceMaker SetImageSurfaceMaker(ImageSurfaceMaker maker);
std::unique_ptr<CDrawSurface> MakeImageSurface(CDib& image);
