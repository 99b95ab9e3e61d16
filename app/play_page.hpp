#pragma once
#include "artwork.hpp"
#include "ui/page_context.hpp"

namespace launcher {

struct Settings;

// Texture coordinates that fill a banner of the given aspect with the cover,
// cropped in the middle, never stretched.
struct CoverCrop {
    float u0, v0, u1, v1;
};
CoverCrop coverCrop(float imageAspect, float bannerAspect);

// Page 0. True in the frame in which "Play game" was clicked.
bool drawPlayPage(PageContext const& context, CoverImage const& cover, Settings const& settings);

} // namespace launcher
