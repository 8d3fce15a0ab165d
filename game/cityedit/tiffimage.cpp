// TIFF images through libtiff.
#include "cityedit/tiffimage.h"

#include "data/floatstate.h"
#include "data/printer.h"
#include "gfx/image.h"
#include "gfx/imageread.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

const int MessageSize = 512;

// Set by every error libtiff reports while an image is read.
bool sTiffFailed = false;

void Format(char* text, const char* module, const char* format, va_list args) {
    int length = snprintf(text, MessageSize, "%s: ", module ? module : "TIFF");
    if (length < 0 || length >= MessageSize) {
        length = 0;
    }
    vsnprintf(text + length, size_t(MessageSize - length), format, args);
}

void TiffError(const char* module, const char* format, va_list args) {
    char text[MessageSize];
    Format(text, module, format, args);
    PrintError("%s", text);
    sTiffFailed = true;
}

void TiffWarning(const char* module, const char* format, va_list args) {
    char text[MessageSize];
    Format(text, module, format, args);
    PrintWarning("%s", text);
}

// libtiff computes with the floats of a file's tags as they stand (a signalling NaN, a double
// past a float's range), so it runs with every floating-point exception masked; the caller's
// state, trapping or not, comes back after.
class TiffFloatsMasked {
public:
    TiffFloatsMasked() : m_Saved(SaveFloatState()) {
        FloatState masked = m_Saved;
        masked.m_ControlWord |= X87AllMasked;
        masked.m_Mxcsr |= SseAllMasked;
        RestoreFloatState(masked);
    }
    ~TiffFloatsMasked() { RestoreFloatState(m_Saved); }
    TiffFloatsMasked(const TiffFloatsMasked&) = delete;
    TiffFloatsMasked& operator=(const TiffFloatsMasked&) = delete;

private:
    static const unsigned short X87AllMasked = 0x3F;
    static const unsigned SseAllMasked = 0x1F80;
    FloatState m_Saved;
};

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

struct OptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

struct RasterFree {
    void operator()(uint32_t* raster) const { _TIFFfree(raster); }
};

bool HasAlpha(TIFF* tiff) {
    uint16_t samples = 0;
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    return samples == 4 || (extraCount == 1 && extra && extra[0] != 0);
}

// The packed raster (red in the low byte) into the image's rows, in the raster's order.
void CopyRaster(const uint32_t* raster, gfxImage& image) {
    int bytes = image.m_Format == gfxImage::rif8888 ? 4 : 3;
    for (int y = 0; y < image.m_YRes; ++y) {
        unsigned char* out = image.Row(y);
        const uint32_t* in = raster + size_t(y) * image.m_XRes;
        for (int x = 0; x < image.m_XRes; ++x) {
            for (int b = 0; b < bytes; ++b) {
                out[x * bytes + b] = (unsigned char)(in[x] >> (8 * b));
            }
        }
    }
}

// Every image within the bounds has rows an image can hold, with or without alpha.
static_assert(MaxTiffSide * 4 <= 0xFFFF, "a 32-bit row of the widest image fits an image row");

bool WithinBounds(uint32_t width, uint32_t height) {
    return width >= 1 && height >= 1 && width <= uint32_t(MaxTiffSide) &&
           height <= uint32_t(MaxTiffSide) && uint64_t(width) * height <= uint64_t(MaxTiffPixels);
}

// The file opened with every single allocation of libtiff's bounded.
TIFF* OpenBounded(const char* name) {
    std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) {
        PrintError("File '%s': no memory to open it.", name);
        return nullptr;
    }
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(MaxTiffBufferBytes));
    return TIFFOpenExt(name, "rb", options.get());
}

// What libtiff decodes at once, a strip or a tile, with all the samples of its pixels (in
// every plane of a planar image); 0 when libtiff cannot reckon it, which decoding then reports.
uint64_t PieceBytes(TIFF* tiff) {
    uint64_t bytes = TIFFIsTiled(tiff) ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff);
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t samples = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    uint64_t planes = planar == PLANARCONFIG_SEPARATE && samples > 1 ? samples : 1;
    return bytes <= UINT64_MAX / planes ? bytes * planes : UINT64_MAX;
}

// Whether libtiff can decode the image within its buffer bound; an error naming the file and
// the size of its pieces when not.
bool PiecesWithinBound(TIFF* tiff, const char* name) {
    uint64_t bytes = PieceBytes(tiff);
    if (bytes <= MaxTiffBufferBytes) {
        return true;
    }
    uint16_t samples = 1;
    uint16_t bits = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    PrintError("File '%s' needs %llu bytes for each of its %s (%u samples of %u bits a pixel); "
               "strips and tiles of at most %llu bytes are read.",
               name, (unsigned long long)bytes, TIFFIsTiled(tiff) ? "tiles" : "strips",
               unsigned(samples), unsigned(bits), MaxTiffBufferBytes);
    return false;
}

}  // namespace

gfxImage* LoadTiffImage(const char* name) {
    TiffFloatsMasked masked;
    TIFFSetErrorHandler(TiffError);
    TIFFSetWarningHandler(TiffWarning);
    sTiffFailed = false;
    std::unique_ptr<TIFF, TiffCloser> tiff(OpenBounded(name));
    if (!tiff) {
        return nullptr;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    bool alpha = HasAlpha(tiff.get());
    PrintMessage("File '%s' alpha = %d", name, alpha ? 1 : 0);
    int format = alpha ? gfxImage::rif8888 : gfxImage::rif888;
    if (!WithinBounds(width, height)) {
        PrintError("File '%s' is %u x %u pixels; images of at most %d pixels a side and %d "
                   "pixels in all are read.",
                   name, width, height, MaxTiffSide, MaxTiffPixels);
        return nullptr;
    }
    if (!PiecesWithinBound(tiff.get(), name)) {
        return nullptr;
    }
    gfxImageRef image = gfxCreateReadImage(name, int(width), int(height), format, 0, 0);
    if (!image) {
        return nullptr;
    }
    std::unique_ptr<uint32_t, RasterFree> raster(
        static_cast<uint32_t*>(_TIFFmalloc(tmsize_t(width) * height * sizeof(uint32_t))));
    if (!raster) {
        PrintError("File '%s': no memory for its %u x %u pixels.", name, width, height);
        return nullptr;
    }
    int decoded = TIFFReadRGBAImage(tiff.get(), width, height, raster.get(), 0);
    if (!decoded || sTiffFailed) {
        PrintError("File '%s' could not be read whole.", name);
        return nullptr;
    }
    CopyRaster(raster.get(), *image);
    return image.release();
}
