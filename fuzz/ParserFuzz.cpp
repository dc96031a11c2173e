// Arbitrary bytes through the token parser, every token read; the number conversions run on
// each token as the readers would.
#include "foundation/Parser.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size), std::ios::binary);
    Parser parser(in);
    size_t tokens = 0;
    while (parser.NextToken()) {
        const char* token = parser.Token();
        if (std::strlen(token) >= Parser::kTokenBufferSize)
            __builtin_trap();
        ParseInt(token);
        ParseFloat(token);
        if (++tokens % 7 == 0) {
            parser.PushBack();
            if (!parser.NextToken())
                __builtin_trap();
        }
    }
    if (parser.NextToken() || parser.Token()[0] != '\0')
        __builtin_trap();
    return 0;
}
