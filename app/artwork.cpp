/*
 * Turns a TGA file into an OpenGL texture in two stages: decode fills a Pixels with RGBA bytes in
 * memory, and upload copies those bytes into a texture. Both finish the new data before they free
 * the old, so an exception leaves the earlier pixels or cover in place. load runs the stages back
 * to back; a caller that decodes on its own must keep the Pixels alive until upload returns.
 */
#include "artwork.hpp"

#include "ui/translate.hpp"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include <SDL3/SDL_opengl.h>

#include "files/regular_file.hpp"

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace launcher {

namespace artwork_detail {

Pixels::~Pixels() {
    // stb_image allocated the buffer, so it must go back through its own free function.
    if (rgba != nullptr) stbi_image_free(rgba);
}

void decode(std::filesystem::path const& path, Pixels& pixels) {
    // Only a regular file: a pipe in the cover's place would hold start-up
    // back for good, and a device has no size to check.
    auto const file = file_detail::openRegular(path);
    if (file.problem != file_detail::Problem::none)
        throw std::runtime_error(fillIn(_("Cannot read artwork: %1$s: %2$s"),
                                        {path.string(), file_detail::reason(file.problem, file.error, maxCoverBytes)}));
    // The upper bound of 32 MiB (33554432 bytes) also keeps the size within an int, which the
    // decoder call below needs.
    if (file.size < 1 || file.size > maxCoverBytes)
        throw std::runtime_error(_("Packaged cover has an invalid size. Restore the complete release assets."));

    std::vector<unsigned char> buffer(static_cast<std::size_t>(file.size));
    // Fewer bytes than the size taken at opening count as a failure, so the decoder never sees the
    // zeros left at the buffer's end.
    long const got = file_detail::readSome(file.fd, reinterpret_cast<char*>(buffer.data()), buffer.size());
    if (got < 0 || static_cast<std::size_t>(got) != buffer.size())
        throw std::runtime_error(_("Cannot finish reading artwork. Check the file and retry."));

    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 4 forces four channels whatever the file holds, which the GL_RGBA upload relies
    // on; `channels` only receives the file's own count.
    unsigned char* rgba =
        stbi_load_from_memory(buffer.data(), static_cast<int>(buffer.size()), &width, &height, &channels, 4);
    if (rgba == nullptr || width < 1 || height < 1) {
        if (rgba != nullptr) stbi_image_free(rgba);
        throw std::runtime_error(_("Cannot decode the packaged TGA cover. Restore the complete release assets."));
    }
    if (pixels.rgba != nullptr) stbi_image_free(pixels.rgba);
    pixels.rgba = rgba;
    pixels.width = width;
    pixels.height = height;
}

} // namespace artwork_detail

Artwork::~Artwork() { release(); }

void Artwork::release() {
    // Without a texture no OpenGL call is made, so the destructor needs no context after an
    // earlier release or when nothing was loaded.
    if (texture != 0) {
        GLuint name = texture;
        glDeleteTextures(1, &name);
    }
    texture = 0;
    width = 0;
    height = 0;
}

void Artwork::load(std::filesystem::path const& path) {
    artwork_detail::Pixels pixels;
    artwork_detail::decode(path, pixels);
    upload(pixels);
}

void Artwork::upload(artwork_detail::Pixels const& pixels) {
    while (glGetError() != GL_NO_ERROR) {
        // An error left by earlier drawing must not be blamed on the cover.
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name != 0) {
        glBindTexture(GL_TEXTURE_2D, name);
        // The default minifying filter expects mipmaps; with only level 0 uploaded, the texture
        // would be incomplete and could not be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pixels.width, pixels.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.rgba);
    }
    // One check covers all the calls since the errors were cleared, including a size the driver
    // refuses.
    if (name == 0 || glGetError() != GL_NO_ERROR) {
        if (name != 0) glDeleteTextures(1, &name);
        throw std::runtime_error(
            _("Cannot upload the cover to the graphics device. Check your OpenGL driver and restart."));
    }
    // Must come before the assignments, as it zeroes the same three fields.
    release();
    texture = name;
    width = pixels.width;
    height = pixels.height;
}

} // namespace launcher
