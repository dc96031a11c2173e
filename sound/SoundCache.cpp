/*
 * A fixed-size table with linear probing, where an entry is free while its key equals the empty
 * key. Find and FindFree start at the key's hash and visit each entry at most once, giving -1
 * after a full lap. Find does not stop at free entries, because Clear leaves gaps without moving
 * later entries.
 */
#include "sound/SoundCache.h"

#include <cstring>

SoundCache::SoundCache(int32_t tableSize, const char* empty, SoundBuffer* emptyValueIn)
    : size(tableSize), emptyKey(empty), emptyValue(emptyValueIn), entries(size_t(tableSize)) {
    for (Entry& entry : entries) {
        entry.key = emptyKey;
        entry.value = emptyValue;
    }
}

void SoundCache::Clear(int32_t index) {
    entries[size_t(index)].key = emptyKey;
    entries[size_t(index)].value = emptyValue;
}

int32_t SoundCache::Hash(const char* key) const {
    const int64_t length = int64_t(std::strlen(key));
    int64_t sum = 0;
    for (const char* c = key; *c; ++c)
        sum += static_cast<signed char>(*c);
    // "hit": 3 x (104 + 105 + 116) = 975, which lands on 15 in a table of 64.
    const int64_t hash = (length * sum) % size;
    return static_cast<int32_t>(hash < 0 ? hash + size : hash);
}

int32_t SoundCache::Find(const char* key) const {
    int32_t index = Hash(key);
    for (int32_t visited = 0; visited < size; ++visited, index = Next(index)) {
        if (entries[size_t(index)].key == key)
            return index;
    }
    return -1;
}

int32_t SoundCache::FindFree(const char* key) const {
    int32_t index = Hash(key);
    for (int32_t visited = 0; visited < size; ++visited, index = Next(index)) {
        if (IsFree(index))
            return index;
    }
    return -1;
}
