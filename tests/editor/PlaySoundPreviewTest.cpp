/*
 * Checks that PlaySound answers at once for what it cannot or need not play: an empty or absent
 * name reports success, as there is nothing to stop, and a missing file reports failure, with or
 * without the flag for playing on after the call.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "editor/PlaySoundPreview.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(PlaySoundPreview, RefusesWhatItCannotPlayAtOnceAndHasNothingToStop) {
    qvtest::TempDir dir;
    PlaySoundPreview preview;
    struct Case {
        const char* label;
        String name;
        uint32_t flags;
        bool played;
    };
    const Case cases[] = {
        {"an empty name stops nothing", String(""), SoundPreview::kFileName, true},
        {"no name stops nothing", String(), SoundPreview::kFileName, true},
        {"a missing file", String((dir / "missing.wav").c_str()), SoundPreview::kFileName, false},
        {"playing on after the call", String((dir / "missing.wav").c_str()),
         SoundPreview::kFileName | SoundPreview::kAsync, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(preview.PlaySound(c.name, c.flags), c.played);
        // Each call must return within 200 ms, so a refusal never waits on playback.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    }
}

} // namespace
