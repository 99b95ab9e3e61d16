#pragma once
// The game's cover as an OpenGL texture for the Play page banner. Decoding
// needs no context; the upload and the destructor need the context that
// owns the texture to be current.
#include <cstdint>
#include <filesystem>

namespace launcher {

namespace artwork_detail {
struct Pixels;
} // namespace artwork_detail

// What the Play page draws: a texture name and its size; 0 means no cover.
struct CoverImage {
    unsigned texture = 0;
    int width = 0;
    int height = 0;
};

// A file larger than this is no cover; it is never read.
inline constexpr std::uintmax_t maxCoverBytes = 32u * 1024u * 1024u;

class Artwork : public CoverImage {
public:
    Artwork() = default;
    ~Artwork();
    Artwork(Artwork const&) = delete;
    Artwork& operator=(Artwork const&) = delete;

    // Replaces the cover with the decoded file, or throws std::runtime_error
    // with the player's message and keeps the cover it had.
    void load(std::filesystem::path const& path);
    // The last step of load, for pixels decoded elsewhere (decoding needs no
    // context, so it can run on another thread): the same texture and the
    // same refusal.
    void upload(artwork_detail::Pixels const& pixels);

    // Deletes the texture now, while the caller knows the context is current.
    void release();
};

namespace artwork_detail {

// Steps 1 to 4 of a load, without OpenGL: reads and decodes the file into
// 8-bit RGBA rows, top row first. Throws what load throws for those steps.
struct Pixels {
    int width = 0;
    int height = 0;
    unsigned char* rgba = nullptr; // freed by the destructor
    Pixels() = default;
    Pixels(Pixels const&) = delete;
    Pixels& operator=(Pixels const&) = delete;
    ~Pixels();
};
void decode(std::filesystem::path const& path, Pixels& pixels);

} // namespace artwork_detail

} // namespace launcher
