#include "renderer/RenderRecords.h"

#include <limits>

// The corner list starts without a block: many batches (line meshes, sprites) never fill it.
RenderBatchContainer::RenderBatchContainer() : mVertices(1) {
    mVertices.SetSize(1);
}

namespace {

// New render vertices are made whole by their defaults (every member has one in the record), and
// new corner entries are left for the caller to fill: neither needs a zeroing pass first.
template <typename T>
bool Reserve(GrowArray<T>& array, uint32_t n) {
    if (n > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
        return false;
    if (static_cast<int32_t>(n) <= array.Count())
        return true;
    return array.SetSizeForOverwrite(static_cast<int32_t>(n));
}

} // namespace

bool RenderBatchContainer::ReserveVertices(uint32_t n) {
    return Reserve(mVertices, n);
}

bool RenderBatchContainer::ReserveFaceVertices(uint32_t n) {
    return Reserve(mFaceVertices, n);
}
