/*
 * Builds image surfaces through one installed maker held in a function-local static, falling back
 * to the raster surface when no maker is installed or it returns null.
 */
#include "figure/ImageSurface.h"

#include "figure/RasterSurface.h"

#include <utility>

namespace {
ImageSurfaceMaker& Maker()
{
    static ImageSurfaceMaker maker;
    return maker;
}
}  // namespace

ImageSurfaceMaker SetImageSurfaceMaker(ImageSurfaceMaker maker)
{
    return std::exchange(Maker(), std::move(maker));
}

std::unique_ptr<CDrawSurface> MakeImageSurface(CDib& image)
{
    if (Maker())
        if (std::unique_ptr<CDrawSurface> surface = Maker()(image))
            return surface;
    return std::make_unique<CRasterSurface>(image);
}
