#pragma once

// The hidden flag and the saved hidden flag of a mission element that Element's own Hide and Show
// hide and show as a whole (they set and clear mHidden), with the visibility operations that
// every such element does alike; the mission container saves and restores them when the
// difficulty changes.
template <class Element>
class MEVisibilityFlags {
public:
    // Shows the element when its hidden flag is clear, hides it otherwise.
    void UpdateVisibility() {
        if (mHidden)
            Self().Hide();
        else
            Self().Show();
    }
    void SaveVisibilityAndHide() {
        mSavedHidden = mHidden;
        Self().Hide();
    }
    // Takes the saved flag back, and shows the element when it is clear.
    void RestoreVisibility() {
        mHidden = mSavedHidden;
        if (!mHidden)
            Self().Show();
    }

    bool mHidden = false;
    bool mSavedHidden = false;

private:
    Element& Self() { return static_cast<Element&>(*this); }
};
