#ifndef CITYEDIT_TIFFIMAGE_H
#define CITYEDIT_TIFFIMAGE_H

class gfxImage;

// A TIFF image is read whole into memory, so its size is bounded before anything is allocated:
// a city's light map is a few thousand pixels a side, and at the bounds the raster and the
// image together take at most 128 MiB.
const int MaxTiffSide = 8192;
const int MaxTiffPixels = 4096 * 4096;
// libtiff decodes a strip or a tile at a time into a buffer of its own. That buffer, and any
// other single allocation of libtiff's, holds at most four 16-bit samples a pixel of the
// largest image: a few bytes of a file can declare far more samples or a far larger tile.
const unsigned long long MaxTiffBufferBytes = 8ull * MaxTiffPixels;

// The TIFF file (named as it stands) decoded whole, rows from the image's bottom one up: a
// 32-bit image (bytes red, green, blue, alpha) when it has alpha, else 24-bit. Null, with an
// error, when it does not open, is larger than the bounds above, finds no memory, or libtiff
// reports any error while reading it; libtiff's errors and warnings go to the printer.
gfxImage* LoadTiffImage(const char* name);

#endif
