#include "renderer/RenderRecords.h"

#include <limits>

RenderBatchContainer::RenderBatchContainer() : mVertices(1), mFaceVertices(1) {
    mVertices.SetSize(1);
}

namespace {

template <typename T>
bool Reserve(GrowArray<T>& array, uint32_t n, bool overwritten) {
    if (n > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
        return false;
    if (static_cast<int32_t>(n) <= array.Count())
        return true;
    const int32_t count = static_cast<int32_t>(n);
    return overwritten ? array.SetSizeForOverwrite(count) : array.SetSize(count);
}

} // namespace

bool RenderBatchContainer::ReserveVertices(uint32_t n) {
    return Reserve(mVertices, n, false);
}

bool RenderBatchContainer::ReserveFaceVertices(uint32_t n) {
    return Reserve(mFaceVertices, n, true);
}
