// Feeds arbitrary bytes to the TGA reader and converts what it accepts.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "renderer/Image.h"
#include "renderer/TgaImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    TgaImage tga;
    if (!tga.Read(in))
        return 0;
    Image image;
    image.FromTga(tga);
    return 0;
}
