#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/directsound/DirectSound.h"
#include "sound/RiffFile.h"
#include "sound/SoundBuffer.h"

// A WAVE file of any length played through a buffer of two seconds in four blocks: each time
// playback crosses a block boundary the buffer signals an event, and the stream's own thread
// refills the block just played from the file. The thread runs only while the stream plays.
class StreamingSound : public SoundBuffer {
public:
    static constexpr int32_t kBlockEvent = 0;
    static constexpr int32_t kStopEvent = 1;

    StreamingSound() = default;
    ~StreamingSound() override;

    // Only records the device, flags and path: the file is opened by the first play.
    bool Load(const char* name, const char* directory, IDirectSound* device, bool deferred,
              uint32_t flags) override;
    void Free() override;
    // Volume 0-100; loop mode 1 goes on from the start of the data when the file ends.
    bool Play(float volume, int32_t loopMode) override;
    // Stops the buffer and ends the thread; the file and buffer stay for the next play.
    bool Stop() override;

    // Set by the thread once the end of the data has been played; read from any thread.
    bool IsFinished() const { return finished.load(); }
    bool IsStreamPlaying() const { return playing; }
    bool IsPrepared() const { return prepared; }
    bool HasWorker() const { return worker.joinable(); }
    uint32_t GetBlockSize() const { return blockSize; }
    uint32_t GetBufferSize() const { return bufferSize; }
    // What the thread last ended with: DS_OK, or the result of a buffer lock that failed.
    HRESULT GetThreadResult() const { return threadResult.load(); }

private:
    bool Prepare();
    // Fills the whole buffer from the current place in the file.
    bool FirstFill();
    bool StartThread();
    void Run();
    HRESULT RefillBlock(IDirectSoundBuffer* ring);
    void PlaySilence(IDirectSoundBuffer* ring);
    // Reads up to the bytes asked for; a looping stream goes on from the first sample when the
    // data runs out, unless there is none.
    uint32_t ReadStream(void* to, uint32_t bytes);
    void FillSilence(void* to, uint32_t bytes) const;
    void EndThread();
    void CloseEvents();

    IDirectSoundNotify* notify = nullptr;
    RiffFile riff;
    WAVEFORMATEX format;
    // The block event and the stop event, auto-reset; the thread closes them as it ends.
    std::atomic<HANDLE> events[2] = {nullptr, nullptr};
    bool playing = false;
    std::atomic<bool> finished{false};
    bool prepared = false;
    bool endReached = false;
    uint32_t bufferSize = 0;
    uint32_t blockSize = 0;
    uint32_t writeCursor = 0;
    float bufferSeconds = 2.0f;
    uint32_t bytesStreamed = 0;
    uint32_t endPosition = 0;
    uint32_t lastPlayPosition = 0;
    // Held by the thread for the whole of its run.
    std::mutex lock;
    bool stopRequested = false;
    std::thread worker;
    std::atomic<HRESULT> threadResult{DS_OK};
};
