// Feeds arbitrary bytes to the BMP reader; a picture it accepts is converted, written and read
// back, and must come back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "renderer/BmpImage.h"
#include "renderer/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    BmpImage bmp;
    if (bmp.Read(in) != BmpImage::kOk)
        return 0;
    Image image;
    image.FromBmp(bmp);

    std::ostringstream out;
    if (bmp.Write(out) != BmpImage::kOk)
        std::abort();
    std::istringstream back(out.str());
    BmpImage again;
    if (again.Read(back) != BmpImage::kOk)
        std::abort();
    const size_t bytes = size_t{bmp.GetWidth()} * bmp.GetHeight() * bmp.GetBytesPerPixel();
    if (again.GetWidth() != bmp.GetWidth() || again.GetHeight() != bmp.GetHeight() ||
        std::memcmp(again.GetPixels(), bmp.GetPixels(), bytes) != 0)
        std::abort();
    return 0;
}
