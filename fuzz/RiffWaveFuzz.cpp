// Feeds arbitrary bytes to the RIFF/WAVE reader: opened as a sound file, read to its end,
// copied, and loaded into a sound buffer on a loopback device.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "platform/directsound/DirectSound.h"
#include "platform/directsound/SoundStandIn.h"
#include "sound/RiffFile.h"
#include "sound/SoundBuffer.h"

namespace {

IDirectSound* Device() {
    static IDirectSound* device = [] {
        qvdirectsound::Config().loopback = true;
        IDirectSound* made = nullptr;
        if (DirectSoundCreate(nullptr, &made, nullptr) == DS_OK)
            made->SetCooperativeLevel(nullptr, DSSCL_PRIORITY);
        return made;
    }();
    return device;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzsupport::InputDir dir("qv-riffwave-fuzz-");
    const auto file = dir.path / "input.wav";
    const auto copy = dir.path / "copy.wav";
    fuzzsupport::WriteInput(file, data, size);

    RiffFile riff;
    WAVEFORMATEX format;
    const int32_t bytes = riff.OpenRead(file.c_str(), &format);
    if (bytes >= 0) {
        // The reader promised this many bytes: they must all be there, and no more.
        std::vector<char> samples(size_t(bytes) + 1);
        int32_t total = 0;
        for (int32_t got; (got = riff.Read(samples.data() + total, int32_t(samples.size()) - total)) > 0;)
            total += got;
        if (total != bytes)
            __builtin_trap();
        riff.Close();
        if (CopyWaveFile(copy.c_str(), file.c_str())) {
            RiffFile again;
            WAVEFORMATEX copied;
            if (again.OpenRead(copy.c_str(), &copied) != bytes)
                __builtin_trap();
        }
    }
    if (IDirectSound* device = Device()) {
        SoundBuffer sound;
        if (sound.Load(file.c_str(), nullptr, device, false, 0))
            sound.Play(100.0f, 0);
    }
    return 0;
}
