// PNG encoding and decoding through SDL2_image, with an in-memory stream that grows as it is written.
#include "engine/render/PixelImage.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>

#include "engine/AtomicFile.h"

namespace Engine::Render {
namespace {

// SDL_RWFromMem needs its size up front; a PNG's size is known only after encoding.
struct GrowingBuffer {
    // Borrowed: EncodePixels owns the vector, and the stream is closed before that function
    // returns.
    std::vector<uint8_t>* bytes;
    // May lie past the end after a seek; a read then gives 0, and a write grows the vector over
    // the gap with zeros.
    size_t position = 0;
};

// EncodePixels stores the buffer's address in this slot before SDL_image gets the stream, so the
// callbacks below can rely on it.
GrowingBuffer& BufferOf(SDL_RWops* rw) {
    return *static_cast<GrowingBuffer*>(rw->hidden.unknown.data1);
}

Sint64 SDLCALL BufferSize(SDL_RWops* rw) {
    return static_cast<Sint64>(BufferOf(rw).bytes->size());
}

// Moves the position without growing the bytes. Anything but SET and CUR counts from the end: with
// 100 bytes, offset -4 from the end gives 96.
Sint64 SDLCALL BufferSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    GrowingBuffer& b = BufferOf(rw);
    Sint64 base = whence == RW_SEEK_SET   ? 0
                  : whence == RW_SEEK_CUR ? static_cast<Sint64>(b.position)
                                          : static_cast<Sint64>(b.bytes->size());
    Sint64 target = base + offset;
    // SDL_SetError returns -1, the failure value of a seek; the position stays where it was.
    if (target < 0) return SDL_SetError("seek before the start");
    b.position = static_cast<size_t>(target);
    return target;
}

size_t SDLCALL BufferRead(SDL_RWops* rw, void* ptr, size_t size, size_t count) {
    GrowingBuffer& b = BufferOf(rw);
    // A size of zero would divide by zero below, and a position past the end would wrap the
    // unsigned subtraction.
    if (size == 0 || b.position >= b.bytes->size()) return 0;
    // Whole items only: with 10 bytes left and items of 4, two are read and the last 2 bytes stay
    // unread.
    size_t n = std::min(count, (b.bytes->size() - b.position) / size);
    std::memcpy(ptr, b.bytes->data() + b.position, n * size);
    b.position += n * size;
    return n;
}

size_t SDLCALL BufferWrite(SDL_RWops* rw, const void* ptr, size_t size, size_t count) {
    GrowingBuffer& b = BufferOf(rw);
    size_t length = size * count;
    // Grows only by what reaches past the end, so a write after a seek back replaces bytes in
    // place: 4 bytes at position 8 of 10 make 12. The copy takes data() afterwards, since growing
    // may move the storage.
    if (b.position + length > b.bytes->size()) b.bytes->resize(b.position + length);
    std::memcpy(b.bytes->data() + b.position, ptr, length);
    b.position += length;
    return count;
}

// Frees the stream object alone; the buffer and its bytes belong to EncodePixels.
int SDLCALL BufferClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

// Frees the surface on every return path. For pixels the surface only borrows, SDL_FreeSurface
// leaves them alone.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// SDL_image reports through SDL's error text too, so this serves both. Call it right after the
// failure, before another SDL call replaces the text.
void SetError(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + SDL_GetError();
}

// The PNG of pixels in `format`, which the surface borrows (SDL_image only reads them).
std::vector<uint8_t> EncodePixels(const uint8_t* pixels, int width, int height, int bytesPerPixel,
                                  Uint32 format, std::string* error) {
    std::vector<uint8_t> bytes;
    if (width <= 0 || height <= 0) {
        if (error) *error = "cannot encode an empty picture";
        return bytes;
    }
    // The row length is width * bytesPerPixel, so rows must be packed without padding: 3 RGB
    // pixels take 9 bytes. SDL wants a non-const pointer, hence the cast.
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pixels), width, height,
                                                          bytesPerPixel * 8, width * bytesPerPixel, format));
    if (!surface) {
        SetError(error, "cannot wrap the picture");
        return bytes;
    }
    GrowingBuffer buffer{&bytes};
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        SetError(error, "cannot open a memory stream");
        return bytes;
    }
    rw->size = BufferSize;
    rw->seek = BufferSeek;
    rw->read = BufferRead;
    rw->write = BufferWrite;
    rw->close = BufferClose;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &buffer;
    // The 1 has SDL_image close the stream whether or not it succeeds, so `rw` must not be used or
    // freed after this.
    if (IMG_SavePNG_RW(surface.get(), rw, 1) != 0) {
        SetError(error, "cannot encode PNG");
        // Part of a PNG may be written already; callers such as WritePng take empty bytes as the
        // sign of failure.
        bytes.clear();
    }
    return bytes;
}

}  // namespace

std::vector<uint8_t> EncodePng(const PixelImage& image, std::string* error) {
    return EncodePixels(image.rgba.data(), image.width, image.height, 4, SDL_PIXELFORMAT_RGBA32, error);
}

std::vector<uint8_t> EncodePngRgb(int width, int height, const std::vector<uint8_t>& rgb,
                                  std::string* error) {
    // Negative sides count as zero, so they cannot turn into huge unsigned sizes; 2 by 3 pixels
    // need 18 bytes. An empty picture with no bytes passes here and is refused by EncodePixels.
    if (rgb.size() != static_cast<size_t>(width > 0 ? width : 0) * (height > 0 ? height : 0) * 3) {
        if (error) *error = "the pixels do not fill the picture";
        return {};
    }
    return EncodePixels(rgb.data(), width, height, 3, SDL_PIXELFORMAT_RGB24, error);
}

std::optional<PixelImage> DecodeImage(const std::vector<uint8_t>& bytes, std::string* error) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // SDL makes no stream of zero bytes, so empty input ends here.
    if (!rw) {
        SetError(error, "cannot open a memory stream");
        return std::nullopt;
    }
    SurfacePtr loaded(IMG_Load_RW(rw, 1));
    if (!loaded) {
        SetError(error, "cannot decode the picture");
        return std::nullopt;
    }
    // Whatever layout the file had, such as a palette or no alpha, becomes bytes in the order r,
    // g, b, a that PixelImage holds.
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        SetError(error, "cannot convert the picture to RGBA");
        return std::nullopt;
    }
    PixelImage image(rgba->w, rgba->h);
    // Copied row by row because a surface's pitch may be longer than its pixels, while PixelImage
    // rows are packed.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&image.rgba[static_cast<size_t>(y) * rgba->w * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    return image;
}

bool WritePng(const PixelImage& image, const std::string& path, std::string* error) {
    std::vector<uint8_t> png = EncodePng(image, error);
    // EncodePng has already filled `error`, and the file at `path` has not been touched.
    if (png.empty()) return false;
    return WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                               error);
}

}  // namespace Engine::Render
