// png_decode.cpp -- libpng's read interface over a memory buffer.
#include "image/png_decode.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Everything the libpng callbacks touch: plain data, safe to leave by longjmp.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t position;
  char message[200];
};

void ReadFromMemory(png_structp png, png_bytep out, size_t length) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  if (length > reader->size - reader->position) png_error(png, "file is truncated");
  std::memcpy(out, reader->data + reader->position, length);
  reader->position += length;
}

void OnError(png_structp png, png_const_charp message) {
  auto* reader = static_cast<Reader*>(png_get_error_ptr(png));
  std::snprintf(reader->message, sizeof reader->message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}  // decoding never prints

// C-style on purpose: libpng leaves by longjmp on any error, so no object with a
// destructor may live in this frame. On success *rgba is a malloc'd buffer of
// width * height RGBA pixels that the caller frees.
int DecodeToRgba(Reader* reader, uint32_t* width, uint32_t* height, int* hasAlpha,
                 unsigned char** rgba) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, reader, OnError, OnWarning);
  if (!png) {
    std::snprintf(reader->message, sizeof reader->message, "out of memory");
    return 0;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    std::snprintf(reader->message, sizeof reader->message, "out of memory");
    return 0;
  }
  unsigned char* volatile buffer = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    std::free(buffer);
    png_destroy_read_struct(&png, &info, nullptr);
    return 0;
  }
  png_set_read_fn(png, reader, ReadFromMemory);
#ifdef VESTIGON_FUZZ_IGNORE_CRC
  // Fuzz build only: let mutated chunks reach the decoder past their checksums.
  png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#endif
  png_set_user_limits(png, kMaxPngDimension, kMaxPngDimension);
  png_read_png(png, info, PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_EXPAND, nullptr);

  const png_uint_32 w = png_get_image_width(png, info);
  const png_uint_32 h = png_get_image_height(png, info);
  const int channels = png_get_channels(png, info);
  if (png_get_bit_depth(png, info) != 8 || channels < 1 || channels > 4 ||
      png_get_rowbytes(png, info) < static_cast<size_t>(w) * static_cast<size_t>(channels))
    png_error(png, "unexpected sample layout after expansion");
  buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(w) * h * 4));
  if (!buffer) png_error(png, "out of memory");
  png_bytepp rows = png_get_rows(png, info);
  for (png_uint_32 y = 0; y < h; ++y) {
    const png_bytep in = rows[y];
    unsigned char* out = buffer + static_cast<size_t>(y) * w * 4;
    for (png_uint_32 x = 0; x < w; ++x, out += 4) {
      const png_bytep p = in + static_cast<size_t>(x) * static_cast<size_t>(channels);
      const bool grey = channels <= 2;
      out[0] = p[0];
      out[1] = grey ? p[0] : p[1];
      out[2] = grey ? p[0] : p[2];
      out[3] = channels == 2 ? p[1] : channels == 4 ? p[3] : 255;
    }
  }
  *width = w;
  *height = h;
  *hasAlpha = channels == 2 || channels == 4;
  *rgba = buffer;
  png_destroy_read_struct(&png, &info, nullptr);
  return 1;
}

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, DecodedPng& out, std::string* error) {
  auto fail = [error](const char* message) {
    if (error) *error = std::string("PNG: ") + message;
    return false;
  };
  if (!data || size == 0) return fail("no data");
  Reader reader{data, size, 0, {}};
  uint32_t width = 0;
  uint32_t height = 0;
  int hasAlpha = 0;
  unsigned char* rgba = nullptr;
  if (!DecodeToRgba(&reader, &width, &height, &hasAlpha, &rgba))
    return fail(reader.message[0] ? reader.message : "cannot decode");
  out.width = static_cast<int32_t>(width);
  out.height = static_cast<int32_t>(height);
  out.hasAlpha = hasAlpha != 0;
  out.pixels.resize(static_cast<size_t>(width) * height);
  std::memcpy(out.pixels.data(), rgba, out.pixels.size() * 4);  // bytes R, G, B, A = Rgba layout
  std::free(rgba);
  return true;
}
