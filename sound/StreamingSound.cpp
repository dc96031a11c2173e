#include "sound/StreamingSound.h"

#include <cstring>
#include <system_error>

namespace {

constexpr uint32_t kStreamFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLPOSITIONNOTIFY |
                                  DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;
constexpr int32_t kLoopModeLoop = 1;
constexpr uint32_t kBlocks = 4;

// A block of the ring locked for writing: one that runs past the end of the ring comes in two
// pieces, the second from its start.
struct LockedBlock {
    HRESULT Lock(IDirectSoundBuffer* ring, uint32_t offset, uint32_t bytes) {
        return ring->Lock(offset, bytes, &first, &firstBytes, &second, &secondBytes, 0);
    }
    void Unlock(IDirectSoundBuffer* ring) const { ring->Unlock(first, firstBytes, second, secondBytes); }

    void* first = nullptr;
    uint32_t firstBytes = 0;
    void* second = nullptr;
    uint32_t secondBytes = 0;
};

} // namespace

StreamingSound::~StreamingSound() {
    StreamingSound::Free();
}

bool StreamingSound::Load(const char* fileName, const char* directory, IDirectSound* device, bool,
                          uint32_t bufferFlags) {
    Free();
    std::lock_guard<std::mutex> guard(lock);
    directSound = device;
    flags = bufferFlags;
    name = fileName ? fileName : "";
    path = FullPath(fileName ? fileName : "", directory);
    loaded = true;
    return true;
}

void StreamingSound::Free() {
    if (playing)
        Stop();
    // A thread of an earlier play ends on its stop event and gives the lock back as it ends.
    EndThread();
    std::lock_guard<std::mutex> guard(lock);
    if (prepared) {
        riff.CloseHandle();
        riff.Reset();
        prepared = false;
    }
    ReleaseInterface(notify);
    SoundBuffer::Free();
    CloseEvents();
    finished = false;
    endReached = false;
    playing = false;
}

void StreamingSound::EndThread() {
    if (!worker.joinable())
        return;
    // Also when the buffer was not playing or its driver does not notify a stop: the thread
    // must end, or whoever waits for it waits for ever.
    if (HANDLE stop = events[kStopEvent].load())
        SetEvent(stop);
    worker.join();
}

void StreamingSound::CloseEvents() {
    for (std::atomic<HANDLE>& event : events) {
        if (HANDLE handle = event.exchange(nullptr))
            CloseHandle(handle);
    }
}

bool StreamingSound::Play(float playVolume, int32_t loopMode) {
    if (playing)
        return true;
    // Not playing: a thread still there belongs to a play that has been stopped.
    EndThread();
    std::unique_lock<std::mutex> guard(lock);
    stopRequested = false;
    playing = true;
    // Known before any fill, so that a looping stream shorter than the buffer fills it whole.
    looping = loopMode == kLoopModeLoop;
    // A stream played before starts again from its first sample with fresh blocks, not with
    // what the last play left in the buffer.
    const bool ready = prepared ? riff.RewindData() && FirstFill() : Prepare();
    if (!ready || !buffer) {
        playing = false;
        return false;
    }
    finished = false;
    buffer->SetCurrentPosition(0);
    SetVolume(playVolume);
    if (!StartThread()) {
        playing = false;
        return false;
    }
    if (FAILED(buffer->Play(0, 0, DSBPLAY_LOOPING))) {
        SetEvent(events[kStopEvent].load());
        playing = false;
        return false;
    }
    guard.unlock();
    idleTime = 0.0f;
    return true;
}

bool StreamingSound::Prepare() {
    const int32_t bytes = riff.OpenRead(path.Text(), &format);
    if (bytes <= 0) {
        riff.CloseHandle();
        riff.Reset();
        return false;
    }
    size = bytes;
    const double buffered =
        double(format.nSamplesPerSec) * double(bufferSeconds) * double(format.nBlockAlign);
    // Far beyond any buffer a device makes; the device refuses it below.
    if (buffered >= double(UINT32_MAX)) {
        riff.CloseHandle();
        riff.Reset();
        return false;
    }
    blockSize = static_cast<uint32_t>(buffered) / kBlocks;
    if (blockSize % format.nBlockAlign)
        blockSize += format.nBlockAlign - blockSize % format.nBlockAlign;
    bufferSize = kBlocks * blockSize;

    DSBUFFERDESC desc;
    desc.dwSize = DSBUFFERDESC::kSize;
    desc.dwFlags = kStreamFlags;
    desc.dwBufferBytes = bufferSize;
    desc.lpwfxFormat = &format;
    if (!directSound || FAILED(directSound->CreateSoundBuffer(&desc, &buffer, nullptr))) {
        buffer = nullptr;
        riff.CloseHandle();
        riff.Reset();
        return false;
    }
    void* asked = nullptr;
    if (FAILED(buffer->QueryInterface(IID_IDirectSoundNotify, &asked)) || !FirstFill()) {
        if (asked)
            static_cast<IDirectSoundNotify*>(asked)->Release();
        buffer->Release();
        buffer = nullptr;
        riff.CloseHandle();
        riff.Reset();
        return false;
    }
    notify = static_cast<IDirectSoundNotify*>(asked);
    duration = float(size) / float(format.nAvgBytesPerSec);
    frequency = format.nSamplesPerSec;
    prepared = true;
    return true;
}

bool StreamingSound::FirstFill() {
    endReached = false;
    writeCursor = 0;
    void* first = nullptr;
    uint32_t firstBytes = 0;
    if (FAILED(buffer->Lock(0, bufferSize, &first, &firstBytes, nullptr, nullptr, 0)))
        return false;
    const uint32_t got = ReadStream(first, firstBytes);
    if (got < firstBytes) {
        // The whole sound fits: its end is known now, and is heard as soon as it has played.
        endReached = true;
        endPosition = got;
        lastPlayPosition = 0;
        FillSilence(static_cast<uint8_t*>(first) + got, firstBytes - got);
    }
    buffer->Unlock(first, firstBytes, nullptr, 0);
    writeCursor = firstBytes % bufferSize;
    bytesStreamed = got;
    return true;
}

bool StreamingSound::StartThread() {
    CloseEvents();
    events[kBlockEvent] = CreateEventA(nullptr, false, false, nullptr);
    events[kStopEvent] = CreateEventA(nullptr, false, false, nullptr);
    if (!events[kBlockEvent].load() || !events[kStopEvent].load()) {
        CloseEvents();
        return false;
    }
    DSBPOSITIONNOTIFY positions[kBlocks + 1];
    for (uint32_t i = 0; i < kBlocks; ++i)
        positions[i] = {(i + 1) * blockSize, events[kBlockEvent].load()};
    // The last byte, since the end of the buffer is its start.
    positions[kBlocks - 1].dwOffset = kBlocks * blockSize - 1;
    positions[kBlocks] = {DSBPN_OFFSETSTOP, events[kStopEvent].load()};
    if (FAILED(notify->SetNotificationPositions(kBlocks + 1, positions))) {
        CloseEvents();
        return false;
    }
    try {
        worker = std::thread(&StreamingSound::Run, this);
    } catch (const std::system_error&) {
        CloseEvents();
        return false;
    }
    return true;
}

void StreamingSound::Run() {
    std::lock_guard<std::mutex> guard(lock);
    HRESULT result = DS_OK;
    IDirectSoundBuffer* ring = buffer;
    const HANDLE waitOn[2] = {events[kBlockEvent].load(), events[kStopEvent].load()};
    if (ring) {
        ring->AddRef();
        for (;;) {
            const uint32_t which = WaitForMultipleObjects(2, waitOn, false, INFINITE);
            if (which == WAIT_FAILED || finished)
                break;
            if (which == WAIT_OBJECT_0 + kStopEvent) {
                ring->Stop();
                break;
            }
            if (which != WAIT_OBJECT_0 + kBlockEvent)
                continue;
            if (endReached) {
                PlaySilence(ring);
            } else if (FAILED(result = RefillBlock(ring))) {
                break;
            }
        }
        // Every way out gives back what the thread holds.
        ring->Release();
    }
    CloseEvents();
    threadResult = result;
}

HRESULT StreamingSound::RefillBlock(IDirectSoundBuffer* ring) {
    LockedBlock block;
    const HRESULT locked = block.Lock(ring, writeCursor, blockSize);
    if (FAILED(locked))
        return locked;
    uint32_t got = ReadStream(block.first, block.firstBytes);
    if (got == block.firstBytes && block.second)
        got += ReadStream(block.second, block.secondBytes);
    if (got < blockSize) {
        endReached = true;
        if (got < block.firstBytes) {
            FillSilence(static_cast<uint8_t*>(block.first) + got, block.firstBytes - got);
            if (block.second)
                FillSilence(block.second, block.secondBytes);
        } else {
            FillSilence(static_cast<uint8_t*>(block.second) + (got - block.firstBytes), blockSize - got);
        }
        endPosition = (writeCursor + got) % bufferSize;
        ring->GetCurrentPosition(&lastPlayPosition, nullptr);
    }
    bytesStreamed += got;
    block.Unlock(ring);
    writeCursor = (writeCursor + blockSize) % bufferSize;
    return DS_OK;
}

void StreamingSound::PlaySilence(IDirectSoundBuffer* ring) {
    LockedBlock block;
    if (SUCCEEDED(block.Lock(ring, writeCursor, blockSize))) {
        FillSilence(block.first, block.firstBytes);
        if (block.second)
            FillSilence(block.second, block.secondBytes);
        block.Unlock(ring);
    }
    bytesStreamed += blockSize;
    // Each block just played gets silence, so nothing of the sound is heard a second time
    // before the stream is stopped.
    writeCursor = (writeCursor + blockSize) % bufferSize;
    uint32_t now = 0;
    ring->GetCurrentPosition(&now, nullptr);
    // The end has been played once the position has reached it, or wrapped past it.
    const bool played = lastPlayPosition < endPosition ? (now >= endPosition || now < lastPlayPosition)
                                                       : (now >= endPosition && now < lastPlayPosition);
    if (played)
        finished = true;
    lastPlayPosition = now;
}

uint32_t StreamingSound::ReadStream(void* to, uint32_t bytes) {
    auto* at = static_cast<uint8_t*>(to);
    uint32_t got = 0;
    bool rewound = false;
    while (got < bytes) {
        const int32_t read = riff.Read(at + got, static_cast<int32_t>(bytes - got));
        if (read > 0) {
            got += uint32_t(read);
            rewound = false;
            continue;
        }
        // Nothing more in the file: a looping stream starts its data again, but a data chunk
        // with nothing in it ends the stream rather than being read for ever.
        if (!looping || rewound || !riff.RewindData())
            break;
        rewound = true;
    }
    return got;
}

void StreamingSound::FillSilence(void* to, uint32_t bytes) const {
    std::memset(to, format.wBitsPerSample == 8 ? 0x80 : 0, bytes);
}

bool StreamingSound::Stop() {
    bool stopped = false;
    if (!stopRequested) {
        stopRequested = true;
        stopped = buffer && SUCCEEDED(buffer->Stop());
    }
    // The buffer's own stop notice may not come (it was not playing, or the driver does not
    // give it): the thread is told here as well.
    if (HANDLE stop = events[kStopEvent].load())
        SetEvent(stop);
    playing = false;
    return stopped;
}
