/*
 * Parses the material text file token by token. The top-level loop looks for "material" or
 * "surface" and hands each block to ReadBlock, which fills a MaterialRecord until the block's
 * "end" and then calls the handler. A ReadException, from the parser or from a failed resize in
 * NextNames, ends the whole read in Read's catch, so the block under way never reaches the
 * handler.
 */
#include "renderer/MaterialFile.h"

#include <istream>
#include <vector>

#include "foundation/FileName.h"
#include "foundation/Parser.h"

namespace {

// Keywords are compared in lower case; names keep the case they are written in.
String NextKeyword(Parser& parser) {
    String token;
    parser.ReadToken(token);
    token.ToLower();
    return token;
}

// A token with no text is parsed as an empty string.
int32_t NextInt(Parser& parser) {
    String token;
    parser.ReadToken(token);
    return ParseInt(token.Text() != nullptr ? token.Text() : "");
}

float NextFloat(Parser& parser) {
    String token;
    parser.ReadToken(token);
    return ParseFloat(token.Text() != nullptr ? token.Text() : "");
}

// Collected into a vector first: the count comes from the file, so nothing is sized from it, and
// a long list costs no repeated regrowth.
void NextNames(Parser& parser, int32_t count, GrowArray<String>& names) {
    std::vector<String> read;
    for (int32_t i = 0; i < count; ++i) {
        String name;
        parser.ReadToken(name);
        read.push_back(std::move(name));
    }
    GrowArray<String> result(1);
    // An empty list skips the resize. A failed resize throws the parser's own exception, so the
    // block is dropped like a truncated one.
    if (!read.empty() && !result.SetSize(static_cast<int32_t>(read.size())))
        throw Parser::ReadException();
    for (std::size_t i = 0; i < read.size(); ++i)
        result[static_cast<int32_t>(i)] = std::move(read[i]);
    // Replaces any names an earlier keyword of the same kind set in this block.
    names = std::move(result);
}

void ReadBlock(Parser& parser, const MaterialFile::BlockHandler& handler) {
    String name;
    parser.ReadToken(name);
    // The key is lower-cased and then reduced to its base name, so "Textures/Wall.BMP" becomes
    // "wall".
    name.ToLower();
    const String key = FileName(name).GetBaseName();
    MaterialRecord record;
    for (;;) {
        // A word that is not known is skipped as one token; any values after it are read as
        // keywords in turn.
        const String word = NextKeyword(parser);
        if (word == "end")
            break;
        if (word == "nosubsample") {
            record.mFlags |= MaterialRecord::kNoSubsample;
        } else if (word == "softwarealpha") {
            record.mFlags |= MaterialRecord::kSoftwareAlpha;
        } else if (word == "colorkey") {
            const int32_t red = NextInt(parser);
            const int32_t green = NextInt(parser);
            const int32_t blue = NextInt(parser);
            // The key takes integer channels with alpha 255, and turns on alpha blending with one
            // alpha bit.
            record.mColourKey = Colour(red, green, blue, 255);
            record.mAlphaBits = 1;
            record.mFlags |= MaterialRecord::kColourKey | MaterialRecord::kAlphaBlend;
        } else if (word == "mipmap") {
            record.mFlags |= MaterialRecord::kMipmap;
            record.mMipmapFirst = NextInt(parser);
            const int32_t count = NextInt(parser);
            // A negative count reads as zero, so no names are read and the list is emptied.
            record.mMipLevelCount = count > 0 ? count : 0;
            NextNames(parser, record.mMipLevelCount, record.mMipLevelNames);
        } else if (word == "scrolling") {
            record.mFlags |= MaterialRecord::kScrolling;
            record.mScrollMode = NextInt(parser);
            record.mScrollSpeed1 = NextFloat(parser);
            record.mScrollSpeed2 = NextFloat(parser);
        } else if (word == "alphablend") {
            record.mFlags |= MaterialRecord::kAlphaBlend;
        } else if (word == "animated") {
            record.mFlags |= MaterialRecord::kAnimated;
            record.mAnimationMode = NextInt(parser);
            record.mFrameTime = NextFloat(parser);
            const int32_t count = NextInt(parser);
            // A count of zero or less reads no names and leaves the frame list as it was.
            if (count > 0)
                NextNames(parser, count, record.mFrameNames);
        } else if (word == "gunpass") {
            record.mFlags |= MaterialRecord::kGunPass;
        } else if (word == "grenadepass") {
            record.mFlags |= MaterialRecord::kGrenadePass;
        }
    }
    // Reached only after the block's own "end".
    handler(key, record);
}

} // namespace

void MaterialFile::Read(std::istream& in, const BlockHandler& handler) {
    Parser parser(in);
    try {
        // Top-level words other than "end", "material" and "surface" are skipped.
        while (parser.NextToken()) {
            String word(parser.Token());
            word.ToLower();
            if (word == "end")
                break;
            if (word == "material" || word == "surface")
                ReadBlock(parser, handler);
        }
    } catch (const Parser::ReadException&) {
        // The block under way is dropped; every block completed before it stays.
    }
}
