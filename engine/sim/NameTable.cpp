/*
 * Computes the hash and start slot that every NameTable uses, and logs an entry that was refused.
 */
#include "engine/sim/NameTable.h"

#include "foundation/LogStream.h"

#include <cstring>

int32_t NameTableHash::Hash(const String& name) {
    const char* text = name.Text();
    if (!text)
        return 0;
    const uint32_t length = static_cast<uint32_t>(std::strlen(text));
    uint32_t sum = 0;
    for (uint32_t i = 0; i < length; ++i)
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(text[i])));
    // Wraps as the stored tables were filled, without signed overflow.
    return static_cast<int32_t>(length * sum);
}

int32_t NameTableHash::StartSlot(const String& name, int32_t slotCount) {
    if (slotCount <= 0)
        return 0;
    // The remainder keeps the hash's sign: a hash of -7 over 5 slots gives -2, which becomes slot
    // 3.
    const int32_t slot = Hash(name) % slotCount;
    return slot < 0 ? slot + slotCount : slot;
}

void NameTableHash::LogFull(const String& name, int32_t slotCount) {
    Log() << "NameTable: all " << slotCount << " slots are taken, cannot enter " << name << '\n';
    Log().Emit();
}
