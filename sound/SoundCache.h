#pragma once

#include <cstdint>
#include <vector>

#include "foundation/String.h"

class SoundBuffer;

// The sound manager's open-addressing table of loaded sounds, keyed by lower-cased file name.
// One key may fill several entries, one per instance of the sound. Entries do not own their
// sounds; the manager deletes them.
class SoundCache {
public:
    struct Entry {
        String key;
        SoundBuffer* value = nullptr;
    };

    SoundCache(int32_t size, const char* emptyKey, SoundBuffer* emptyValue);
    virtual ~SoundCache() = default;

    int32_t Size() const { return size; }
    Entry& At(int32_t index) { return entries[size_t(index)]; }
    bool IsFree(int32_t index) const { return entries[size_t(index)].key == emptyKey; }
    void Clear(int32_t index);

    // The number of characters times the sum of the character codes (as signed bytes), brought
    // into the table: a name with bytes of 0x80 and above still lands on an entry.
    int32_t Hash(const char* key) const;
    // The index after the given one in probe order (h, h+1, ..., last, 0, 1, ...).
    int32_t Next(int32_t index) const { return index + 1 == size ? 0 : index + 1; }
    // The first entry holding the key in probe order from its hash, or -1.
    int32_t Find(const char* key) const;
    // The first free entry in probe order from the key's hash, or -1.
    int32_t FindFree(const char* key) const;

private:
    int32_t size;
    String emptyKey;
    SoundBuffer* emptyValue;
    std::vector<Entry> entries;
};
