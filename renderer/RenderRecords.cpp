#include "renderer/RenderRecords.h"

#include <limits>

RenderBatchContainer::RenderBatchContainer() : mVertices(1), mFaceVertices(1) {
    mVertices.SetSize(1);
}

namespace {

template <typename T>
bool Reserve(GrowArray<T>& array, uint32_t n) {
    if (n > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
        return false;
    if (static_cast<int32_t>(n) <= array.Count())
        return true;
    return array.SetSize(static_cast<int32_t>(n));
}

} // namespace

bool RenderBatchContainer::ReserveVertices(uint32_t n) {
    return Reserve(mVertices, n);
}

bool RenderBatchContainer::ReserveFaceVertices(uint32_t n) {
    return Reserve(mFaceVertices, n);
}
