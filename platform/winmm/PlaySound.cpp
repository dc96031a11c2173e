/*
 * Reads a PCM WAVE file through the mmio functions into a wave format and its sample bytes, then
 * plays those bytes once on the default DirectSound device and blocks until they end. ReadWave
 * validates every size against the file before allocating, so PlaySoundA reaches the device only
 * with a format whose byte rate is non-zero and at least one sample byte. Playback creates a
 * device, a static buffer of exactly the sample size, copies the samples in, starts it and polls
 * its status. The buffer is released before the device on every path that created them.
 */
#include "platform/winmm/PlaySound.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/directsound/DirectSound.h"
#include "platform/winmm/Mmio.h"

namespace {

// Assembles the value byte by byte from least to most significant, so the result does not depend
// on the host's byte order.
uint32_t LE32(const unsigned char* bytes) {
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
           (uint32_t(bytes[3]) << 24);
}

uint16_t LE16(const unsigned char* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// The format and samples of a PCM WAVE file; false for anything that is not one, before any
// allocation a lying size would steer.
bool ReadWave(const char* name, WAVEFORMATEX& format, std::vector<char>& samples) {
    std::string nameBuffer(name);
    HMMIO file = mmioOpen(nameBuffer.data(), nullptr, MMIO_READ);
    if (!file)
        return false;
    bool ok = false;
    MMCKINFO riff;
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    MMCKINFO chunk;
    chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
    unsigned char fmt[16];
    // Only the first 16 bytes of the fmt chunk are read, so a longer (extended) fmt chunk is
    // accepted and its extra bytes are ignored.
    if (mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF) == MMSYSERR_NOERROR &&
        mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR && chunk.cksize >= sizeof fmt &&
        mmioRead(file, reinterpret_cast<char*>(fmt), sizeof fmt) == sizeof fmt) {
        format.wFormatTag = LE16(fmt);
        format.nChannels = LE16(fmt + 2);
        format.nSamplesPerSec = LE32(fmt + 4);
        format.nAvgBytesPerSec = LE32(fmt + 8);
        format.nBlockAlign = LE16(fmt + 12);
        format.wBitsPerSample = LE16(fmt + 14);
        // The extension bytes of a longer fmt chunk are never read, so none are claimed.
        format.cbSize = 0;
        MMCKINFO data;
        data.ckid = mmioFOURCC('d', 'a', 't', 'a');
        // A zero byte rate is refused here because PlaySoundA divides by it to time the wait.
        // Ascending past the fmt chunk first means the search for the data chunk starts after it.
        if (format.nChannels != 0 && format.nBlockAlign != 0 && format.nAvgBytesPerSec != 0 &&
            mmioAscend(file, &chunk, 0) == MMSYSERR_NOERROR &&
            mmioDescend(file, &data, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR) {
            // Measures the bytes between the start of the data and the end of the file. A data
            // size that claims more than the file holds is refused before the resize, and seeking
            // back to the start undoes the seek to the end.
            const int32_t start = mmioSeek(file, 0, SEEK_CUR);
            const int32_t end = mmioSeek(file, 0, SEEK_END);
            if (start >= 0 && end >= start && data.cksize > 0 && data.cksize <= uint32_t(end - start) &&
                mmioSeek(file, start, SEEK_SET) == start) {
                samples.resize(data.cksize);
                ok =
                    mmioRead(file, samples.data(), static_cast<int32_t>(data.cksize)) == int32_t(data.cksize);
            }
        }
    }
    // Reached on every path once the file has opened, whether or not it was read.
    mmioClose(file, 0);
    return ok;
}

} // namespace

bool PlaySoundA(const char* sound, void* module, uint32_t flags) {
    // Only SND_FILENAME may be set (SND_SYNC is 0), and a module must not be passed.
    if (!sound || !*sound || module || (flags & ~SND_FILENAME) != 0)
        return false;
    WAVEFORMATEX format;
    std::vector<char> samples;
    if (!ReadWave(sound, format, samples))
        return false;

    IDirectSound* device = nullptr;
    if (FAILED(DirectSoundCreate(nullptr, &device, nullptr)))
        return false;
    bool played = false;
    IDirectSoundBuffer* buffer = nullptr;
    DSBUFFERDESC desc;
    desc.dwSize = DSBUFFERDESC::kSize;
    desc.dwFlags = DSBCAPS_STATIC;
    desc.dwBufferBytes = static_cast<uint32_t>(samples.size());
    desc.lpwfxFormat = &format;
    if (SUCCEEDED(device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY)) &&
        SUCCEEDED(device->CreateSoundBuffer(&desc, &buffer, nullptr))) {
        void* memory = nullptr;
        uint32_t bytes = 0;
        // Locks the whole buffer but copies only as many bytes as the lock reports.
        if (SUCCEEDED(buffer->Lock(0, desc.dwBufferBytes, &memory, &bytes, nullptr, nullptr, 0))) {
            std::memcpy(memory, samples.data(), bytes);
            buffer->Unlock(memory, bytes, nullptr, 0);
            played = SUCCEEDED(buffer->Play(0, 0, 0));
        }
        if (played) {
            // Waits for the end as the device reports it, but never much past the sound's own
            // length, in case the device stalls.
            const auto length =
                std::chrono::milliseconds(uint64_t(samples.size()) * 1000 / format.nAvgBytesPerSec);
            const auto deadline = std::chrono::steady_clock::now() + length + std::chrono::seconds(2);
            uint32_t status = DSBSTATUS_PLAYING;
            // The loop also ends when a status query fails. It polls every 5 ms.
            while (SUCCEEDED(buffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING) &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        buffer->Release();
    }
    device->Release();
    return played;
}
