// Feeds arbitrary bytes to the qvb reader; a picture it accepts is written back (which must read
// again to the same bytes) and scaled down.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "renderer/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    Image image;
    if (!image.ReadQvb(in))
        return 0;

    std::ostringstream out;
    if (!image.WriteQvb(out))
        std::abort();
    std::istringstream back(out.str());
    Image again;
    std::ostringstream rewritten;
    if (!again.ReadQvb(back) || !again.WriteQvb(rewritten) || rewritten.str() != out.str())
        std::abort();

    // Scaling allocates per target pixel; keep the fuzzer to pictures it can afford.
    if (uint64_t{image.GetWidth()} * image.GetHeight() <= (1u << 20)) {
        Image half;
        image.Scale(half, (image.GetWidth() + 1) / 2, (image.GetHeight() + 1) / 2, true,
                    Colour(1.0f, 0.0f, 1.0f, 0.0f));
        image.ScaleToPowerOfTwo(image);
    }
    return 0;
}
