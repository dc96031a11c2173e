/*
 * Keeps plan-map points and their models in step with the planning levels that draw them. A
 * point's destructor and its copy assignment first take the marker, action icon, focus marker and
 * connectors off their levels. Assignment then deep-copies every model and puts the copies on the
 * same levels. CopyPath builds on this by copying points one by one and then remapping their
 * previous and next links onto the new points.
 */
#include "mission/MEPlanMapPoint.h"

#include <unordered_map>

namespace {

// A null model stays null; otherwise the copy is a separate model, so two points never share one
// drawn model.
std::unique_ptr<MEPlanMapModel> CopyModel(const std::unique_ptr<MEPlanMapModel>& model) {
    return model ? std::make_unique<MEPlanMapModel>(*model) : nullptr;
}

} // namespace

void MEPlanMapMarker::Detach() {
    if (mLevel && mModel)
        mLevel->RemoveModel(mModel.get());
}

MEPlanMapPoint::~MEPlanMapPoint() {
    RemoveFromLevels();
}

void MEPlanMapPoint::RemoveFromLevels() {
    if (mMarker.mLevel) {
        mMarker.mLevel->RemoveModel(mMarker.mModel.get());
        // The action icon is drawn on the marker's level, so it is removed only when the marker
        // has one.
        if (mActionIcon)
            mMarker.mLevel->RemoveModel(mActionIcon.get());
    }
    if (mFocusLevel)
        mFocusLevel->RemoveModel(&mFocusMarker);
    // Each connector removes itself from its own level, which may differ from the marker's.
    for (auto& connector : mConnectors)
        connector->Detach();
}

MEPlanMapPoint& MEPlanMapPoint::operator=(const MEPlanMapPoint& other) {
    if (this == &other)
        return *this;
    // Off the levels first: the models about to be replaced must not stay drawn.
    RemoveFromLevels();

    mPosition = other.mPosition;
    mKeepHidden = other.mKeepHidden;
    mPickable = other.mPickable;
    mMarker.mLevel = other.mMarker.mLevel;
    mMarker.mModel = CopyModel(other.mMarker.mModel);
    mConnectors.clear();
    // Connectors join their level as each copy is made; the marker, icon and focus marker join
    // only at the end, after every field is set.
    for (const auto& connector : other.mConnectors) {
        auto copy = std::make_unique<MEPlanMapMarker>();
        copy->mLevel = connector->mLevel;
        copy->mModel = CopyModel(connector->mModel);
        if (copy->mLevel && copy->mModel)
            copy->mLevel->AddModel(copy->mModel.get());
        mConnectors.push_back(std::move(copy));
    }
    mActionIcon = CopyModel(other.mActionIcon);
    mDirectionModelFlag = other.mDirectionModelFlag;
    mDirectionModel = CopyModel(other.mDirectionModel);
    mFocusMarker = other.mFocusMarker;
    mFocusLevel = other.mFocusLevel;
    mFocus = other.mFocus;
    mLevel = other.mLevel;
    mAction = other.mAction;
    mHiddenState = other.mHiddenState;
    mScalable = other.mScalable;
    mPrevious = other.mPrevious;
    mNext = other.mNext;

    if (mMarker.mLevel) {
        mMarker.mLevel->AddModel(mMarker.mModel.get());
        if (mActionIcon)
            mMarker.mLevel->AddModel(mActionIcon.get());
    }
    // The focus marker is held by value, so the level receives this point's own address for it.
    if (mFocusLevel)
        mFocusLevel->AddModel(&mFocusMarker);
    return *this;
}

void DeletePathPoints(MEPlanMapPath& path) {
    // Deleting each point runs its destructor, which takes its models off their levels before the
    // path is emptied.
    for (MEPlanMapPoint* point : path)
        delete point;
    path.clear();
}

void CopyPath(MEPlanMapPath& target, const MEPlanMapPath& source) {
    DeletePathPoints(target);
    std::unordered_map<const MEPlanMapPoint*, MEPlanMapPoint*> copies;
    target.reserve(source.size());
    for (const MEPlanMapPoint* point : source) {
        auto* copy = new MEPlanMapPoint;
        *copy = *point;
        copies[point] = copy;
        target.push_back(copy);
    }
    // A null link, or a link to a point outside source, becomes null. Example: source [A, B] with
    // A.mNext = B gives copies A2, B2 with A2.mNext = B2 and B2.mPrevious = A2.
    auto translate = [&copies](MEPlanMapPoint* p) -> MEPlanMapPoint* {
        const auto found = copies.find(p);
        return found == copies.end() ? nullptr : found->second;
    };
    for (MEPlanMapPoint* copy : target) {
        copy->mPrevious = translate(copy->mPrevious);
        copy->mNext = translate(copy->mNext);
    }
}

// Returns the first such point in vector order; an empty path, or one where every point has a
// previous link, gives null.
MEPlanMapPoint* FirstPathPoint(const MEPlanMapPath& path) {
    for (MEPlanMapPoint* point : path)
        if (!point->mPrevious)
            return point;
    return nullptr;
}
