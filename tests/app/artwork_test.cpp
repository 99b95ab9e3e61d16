// The cover: every refusal with its message, and the texture it becomes on
// a real OpenGL 3.3 core context (the test runs under Xvfb).
#include "app/artwork.hpp"
#include "tests/support/test_files.hpp"

#include <SDL3/SDL.h>
#include <SDL3/SDL_opengl.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using test_files::put;
using test_files::TempDir;

// An uncompressed true-colour TGA of w x h, bottom-up as TGA stores it.
std::string tga(int w, int h) {
    // The header is 18 bytes; fields left at zero mean no image ID and no colour map.
    std::string file(18, '\0');
    file[2] = 2;
    // Width and height are 16-bit, low byte first: 48 is stored as 0x30 0x00.
    file[12] = static_cast<char>(w & 0xff);
    file[13] = static_cast<char>(w >> 8);
    file[14] = static_cast<char>(h & 0xff);
    file[15] = static_cast<char>(h >> 8);
    file[16] = 32;
    // Four bytes per pixel, to match the 32 bits declared above, stored as blue, green, red,
    // alpha.
    for (int i = 0; i < w * h; ++i) file += std::string("\x10\x20\x30\xff", 4);
    return file;
}

// Makes a file of a given size without building its content in memory. The inner braces close the
// stream before the resize, which fills up with zero bytes.
void sized(fs::path const& file, std::uintmax_t bytes) {
    { std::ofstream(file, std::ios::binary).put('x'); }
    fs::resize_file(file, bytes);
}

// Returns the message of the refusal, or an empty string when the file decodes. Another type of
// exception is not caught and fails the test.
std::string refusal(fs::path const& file) {
    try {
        launcher::artwork_detail::Pixels pixels;
        launcher::artwork_detail::decode(file, pixels);
    } catch (std::runtime_error const& e) {
        return e.what();
    }
    return "";
}

// A hidden window with the launcher's context, or a skip without a display.
class GlContext : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SDL_Init(SDL_INIT_VIDEO)) GTEST_SKIP() << "no display: " << SDL_GetError();
        // These attributes apply to windows and contexts created afterwards, so they must come
        // before SDL_CreateWindow.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("artwork", 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        context = SDL_GL_CreateContext(window);
        ASSERT_NE(context, nullptr) << SDL_GetError();
        SDL_GL_MakeCurrent(window, context);
    }
    // GoogleTest calls this even when SetUp skipped or failed, hence the null checks. The context
    // goes before its window, and both before SDL_Quit.
    void TearDown() override {
        if (context != nullptr) SDL_GL_DestroyContext(context);
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_Quit();
    }
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

} // namespace

TEST(Artwork, RefusesWhatIsNotACoverWithItsMessage) {
    TempDir dir;
    std::string const size = "Packaged cover has an invalid size. Restore the complete release assets.";
    std::string const decode = "Cannot decode the packaged TGA cover. Restore the complete release assets.";
    put(dir.path / "empty.tga", "");
    sized(dir.path / "limit.tga", launcher::maxCoverBytes);
    // One byte over the limit is refused for its size, while the file of exactly the limit gets as
    // far as the decoder and fails there with the other message.
    sized(dir.path / "over.tga", launcher::maxCoverBytes + 1);
    put(dir.path / "text.tga", "This is a text file, not a picture.\n");
    fs::create_directory(dir.path / "folder.tga");

    EXPECT_EQ(refusal(dir.path / "missing.tga"),
              "Cannot read artwork: " + (dir.path / "missing.tga").string() + ": No such file or directory");
    EXPECT_EQ(refusal(dir.path / "empty.tga"), size);
    EXPECT_EQ(refusal(dir.path / "over.tga"), size);
    EXPECT_EQ(refusal(dir.path / "limit.tga"), decode) << "exactly 32 MiB is read, then found not to be an image";
    EXPECT_EQ(refusal(dir.path / "text.tga"), decode);
    EXPECT_EQ(refusal(dir.path / "folder.tga"),
              "Cannot read artwork: " + (dir.path / "folder.tga").string() + ": it is not a regular file");
}

TEST(Artwork, DecodesATgaTopRowFirst) {
    TempDir dir;
    std::string file = tga(2, 2);
    // This bit puts the first stored pixel in the top row. Without it the pixel changed below
    // would land in the bottom row and rgba[0] would be 0x30.
    file[17] = 0x20; // stored top-down
    file.replace(18, 4, std::string("\x01\x02\x03\xff", 4));
    put(dir.path / "cover.tga", file);
    launcher::artwork_detail::Pixels pixels;
    launcher::artwork_detail::decode(dir.path / "cover.tga", pixels);
    ASSERT_EQ(pixels.width, 2);
    ASSERT_EQ(pixels.height, 2);
    // TGA stores blue, green, red; the decoded rows are red, green, blue.
    EXPECT_EQ(pixels.rgba[0], 0x03);
    // Index 2 is the first pixel's blue, and index 4 the second pixel's red, since each pixel
    // takes four bytes.
    EXPECT_EQ(pixels.rgba[2], 0x01);
    EXPECT_EQ(pixels.rgba[4], 0x30);
}

TEST_F(GlContext, GoodCoverBecomesATextureOfItsOwnSize) {
    TempDir dir;
    put(dir.path / "cover.tga", tga(48, 64));
    launcher::Artwork cover;
    cover.load(dir.path / "cover.tga");
    EXPECT_NE(cover.texture, 0u);
    EXPECT_EQ(cover.width, 48);
    EXPECT_EQ(cover.height, 64);
    // glIsTexture is true for a name that has been bound and not deleted since, so it also serves
    // to detect deletion below. It needs the fixture's context to be current.
    EXPECT_TRUE(glIsTexture(cover.texture));

    GLint filter = 0;
    GLint wrap = 0;
    glBindTexture(GL_TEXTURE_2D, cover.texture);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap);
    EXPECT_EQ(filter, GL_LINEAR);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);

    // Remembered here because a successful load overwrites the member and the old name could no
    // longer be checked.
    unsigned const first = cover.texture;
    EXPECT_THROW(cover.load(dir.path / "missing.tga"), std::runtime_error);
    EXPECT_EQ(cover.texture, first) << "a failed load keeps the cover";
    EXPECT_EQ(cover.width, 48);

    put(dir.path / "wide.tga", tga(64, 16));
    cover.load(dir.path / "wide.tga");
    EXPECT_EQ(cover.width, 64);
    // This also needs the new texture to have another name than first, since OpenGL may hand out a
    // deleted name again.
    EXPECT_FALSE(glIsTexture(first)) << "the replaced texture is deleted";

    unsigned const second = cover.texture;
    cover.release();
    EXPECT_EQ(cover.texture, 0u);
    EXPECT_FALSE(glIsTexture(second));
}
