#pragma once

#include "foundation/String.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

// The slot rule shared by every name table: the name's length times the sum of its bytes taken
// as signed, in 32-bit arithmetic, modulo the slot count.
class NameTableHash {
public:
    // The wrapped 32-bit hash, which is negative for names whose bytes above 127 outweigh the rest.
    static int32_t Hash(const String& name);
    // The start slot: the hash's signed remainder; a negative remainder is carried into the table
    // by adding the slot count, so a name of plain ASCII keeps the remainder itself.
    static int32_t StartSlot(const String& name, int32_t slotCount);
    // The log line of a refused entry.
    static void LogFull(const String& name, int32_t slotCount);
};

// A fixed-size open-addressing table from names to objects it does not own. Free slots hold the
// empty name; a lookup scans every slot from the start slot round to the one before it, so a
// removed name leaves a hole that does not hide the names placed after it. The slot hash puts
// many names on one start slot, so lookups go through an index of the slots holding each name
// kept beside the slots; it answers what the scan would (the first such slot in probe order).
template <typename T>
class NameTable {
public:
    explicit NameTable(int32_t slotCount)
        : mSlotCount(slotCount > 0 ? slotCount : 1), mNames(new String[mSlotCount]),
          mValues(new T*[mSlotCount]) {
        Reset();
    }
    NameTable(const NameTable&) = delete;
    NameTable& operator=(const NameTable&) = delete;
    virtual ~NameTable() = default;

    int32_t SlotCount() const { return mSlotCount; }

    // The first free slot in probe order takes the name; a name already present is not looked
    // for. A full table refuses the entry, logs it and answers false.
    bool Insert(const String& name, T* value) {
        const int32_t slot = ProbeFrom(NameTableHash::StartSlot(name, mSlotCount), String());
        if (slot < 0) {
            NameTableHash::LogFull(name, mSlotCount);
            return false;
        }
        mNames[slot] = name;
        mValues[slot] = value;
        if (!IsEmpty(mNames[slot]))
            mIndex.emplace(std::string_view(mNames[slot].Text()), slot);
        return true;
    }

    // The object of the first slot holding the name, or null.
    T* Find(const String& name) const {
        const int32_t slot = FindSlot(name);
        return slot < 0 ? nullptr : mValues[slot];
    }

    // Find for a name given as its text, no zero byte inside: the same answer as Find of a String
    // holding that text, without one made for a name held once.
    T* FindText(std::string_view text) const {
        if (!text.empty()) {
            const auto [first, last] = mIndex.equal_range(text);
            if (first == last)
                return nullptr;
            if (std::next(first) == last)
                return mValues[first->second];
        }
        // Several holders go by probe order, which the String's hash gives.
        return Find(String(std::string(text).c_str()));
    }

    // The slot holding the name, or -1.
    int32_t FindSlot(const String& name) const {
        if (IsEmpty(name))
            return ProbeFrom(NameTableHash::StartSlot(name, mSlotCount), name);
        const auto [first, last] = mIndex.equal_range(std::string_view(name.Text()));
        // A name held once is found wherever the probe starts.
        if (first == last || std::next(first) == last)
            return first == last ? -1 : first->second;
        // The first holder in probe order is the one the fewest steps on from the start slot.
        const int32_t start = NameTableHash::StartSlot(name, mSlotCount);
        int32_t best = -1;
        int32_t bestSteps = mSlotCount;
        for (auto it = first; it != last; ++it) {
            const int32_t steps = it->second >= start ? it->second - start : it->second + mSlotCount - start;
            if (steps < bestSteps) {
                bestSteps = steps;
                best = it->second;
            }
        }
        return best;
    }

    // Frees the name's slot; the object it held, or null when the name is not there.
    T* Remove(const String& name) {
        const int32_t slot = FindSlot(name);
        if (slot < 0)
            return nullptr;
        T* value = mValues[slot];
        FreeSlot(slot);
        return value;
    }

    // Frees the slot that holds this very object (names may repeat); false when none does.
    bool RemoveValue(const T* value) {
        for (int32_t i = 0; i < mSlotCount; ++i) {
            if (mValues[i] == value && !IsEmpty(mNames[i])) {
                FreeSlot(i);
                return true;
            }
        }
        return false;
    }

    void Reset() {
        mIndex.clear();
        for (int32_t i = 0; i < mSlotCount; ++i) {
            mNames[i].Free();
            mValues[i] = nullptr;
        }
    }

    const String& NameAt(int32_t slot) const { return mNames[slot]; }
    bool IsFree(int32_t slot) const { return IsEmpty(mNames[slot]); }
    T* ValueAt(int32_t slot) const { return mValues[slot]; }

private:
    // The index entry goes first: its key is a view of the slot's own text.
    void FreeSlot(int32_t slot) {
        if (!IsEmpty(mNames[slot])) {
            const auto [first, last] = mIndex.equal_range(std::string_view(mNames[slot].Text()));
            for (auto it = first; it != last; ++it) {
                if (it->second == slot) {
                    mIndex.erase(it);
                    break;
                }
            }
        }
        mNames[slot].Free();
        mValues[slot] = nullptr;
    }

    int32_t ProbeFrom(int32_t start, const String& wanted) const {
        for (int32_t i = start; i < mSlotCount; ++i) {
            if (Holds(i, wanted))
                return i;
        }
        for (int32_t i = 0; i < start; ++i) {
            if (Holds(i, wanted))
                return i;
        }
        return -1;
    }

    static bool IsEmpty(const String& name) { return !name.HasBuffer() || name.Length() == 0; }
    // A free slot keeps no buffer, which is the empty name.
    bool Holds(int32_t slot, const String& wanted) const {
        return IsEmpty(wanted) ? IsEmpty(mNames[slot]) : mNames[slot] == wanted;
    }

    int32_t mSlotCount;
    std::unique_ptr<String[]> mNames;
    std::unique_ptr<T*[]> mValues;
    // Each taken slot under its name's text, which it views.
    std::unordered_multimap<std::string_view, int32_t> mIndex;
};
