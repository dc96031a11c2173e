/*
 * Builds and caches the camera and object matrices. Each setter stores its inputs, raises the
 * dirty flags of the matrices that depend on them and calls Recompute. Recompute rebuilds only the
 * flagged matrices, rebuilds the object-to-clip composite on every call, and hands the composite,
 * the model-view matrix and the viewport figures to the driver when one is attached. The world
 * step also keeps an inverse, which is the zero matrix when none exists, and the eye carried into
 * object space by that inverse. UpdateView must run before UpdateProjection, because the
 * projection reads the side axis that the view derives.
 */
#include "renderer/TransformState.h"

#include <algorithm>
#include <cmath>

#include "foundation/FastSqrt.h"
#include "renderer/PrimitiveDriver.h"

namespace {

using Matrix = TransformState::Matrix;

// Applies row `row` of m to (p, 1). Because the fourth component is 1, column 3 adds that row's
// translation.
float RowDot(const Matrix& m, int row, const Vector3& p) {
    return m.m[row][0] * p.x + m.m[row][1] * p.y + m.m[row][2] * p.z + m.m[row][3];
}

// The 3x3 determinant of the rows and columns left after removing row r and column c.
float Minor(const Matrix& a, int r, int c) {
    float s[3][3];
    // si and sj count only the kept rows and columns, so s fills with no gaps. sj restarts for
    // each kept row.
    for (int i = 0, si = 0; i < 4; ++i) {
        if (i == r)
            continue;
        for (int j = 0, sj = 0; j < 4; ++j) {
            if (j == c)
                continue;
            s[si][sj++] = a.m[i][j];
        }
        ++si;
    }
    // The 3x3 determinant, expanded along its first row.
    return s[0][0] * (s[1][1] * s[2][2] - s[1][2] * s[2][1]) -
           s[0][1] * (s[1][0] * s[2][2] - s[1][2] * s[2][0]) +
           s[0][2] * (s[1][0] * s[2][1] - s[1][1] * s[2][0]);
}

// A single NaN or infinity anywhere marks the whole matrix as unusable.
bool IsFinite(const Matrix& a) {
    for (const auto& row : a.m) {
        for (float v : row) {
            if (!std::isfinite(v))
                return false;
        }
    }
    return true;
}

} // namespace

Matrix TransformState::Matrix::Identity() {
    Matrix r = Zero();
    for (int i = 0; i < 4; ++i)
        r.m[i][i] = 1.0f;
    return r;
}

Matrix TransformState::Matrix::Zero() {
    Matrix r;
    for (auto& row : r.m)
        std::fill(row, row + 4, 0.0f);
    return r;
}

// Entry (i, j) is row i of a against column j of b. Applied to a column vector, Multiply(a, b)
// therefore applies b first, then a.
Matrix TransformState::Matrix::Multiply(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            r.m[i][j] =
                a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    }
    return r;
}

Matrix TransformState::Matrix::Transposed() const {
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m[j][i];
    }
    return r;
}

TransformState::TransformState() {
    InitSqrtTables();
}

void TransformState::SetCamera(const Vector3& eye, const Vector3& viewPoint, const Vector3& backAxis,
                               const Vector3& upAxis, float left, float right, float top, float bottom,
                               float nearDistance, float farDistance, float fieldOfView, float aspect,
                               const float viewport[4]) {
    mEye = eye;
    mViewPoint = viewPoint;
    mBackAxis = backAxis;
    mUpAxis = upAxis;
    mWindowLeft = left;
    mWindowRight = right;
    mWindowTop = top;
    mWindowBottom = bottom;
    mNear = nearDistance;
    mFar = farDistance;
    mFieldOfView = fieldOfView;
    mAspect = aspect;
    // The quarter-pixel offsets put the viewport's edges on pixel centres.
    mHalfWidth = (viewport[1] - viewport[0] - 0.5f) * 0.5f;
    mHalfHeight = (viewport[3] - viewport[2] - 0.5f) * 0.5f;
    mCentreX = viewport[0] + mHalfWidth + 0.25f;
    mCentreY = viewport[2] + mHalfHeight + 0.25f;
    mMinX = mCentreX - mHalfWidth;
    mMaxX = mCentreX + mHalfWidth;
    mMinY = mCentreY - mHalfHeight;
    mMaxY = mCentreY + mHalfHeight;
    // All three camera-dependent flags are raised, so Recompute rebuilds the view before the
    // projection that reads its side axis.
    mViewDirty = 1;
    mProjectionDirty = 1;
    mProjViewDirty = 1;
    Recompute();
}

void TransformState::SetWorldTransform(const Vector3& position, const float rotation[9], float scale) {
    mWorldPosition = position;
    std::copy(rotation, rotation + 9, mWorldRotation);
    mWorldScale = scale;
    // Mode 0 makes UpdateWorld build the matrix from rotation, scale and position instead of from
    // mWorldInput.
    mWorldMode = 0;
    mWorldDirty = 1;
    mModelViewDirty = 1;
    Recompute();
}

void TransformState::SetWorldMatrix(const float matrix[16]) {
    // The matrix is copied row for row as given; UpdateWorld later transposes it into the
    // column-vector convention.
    for (int i = 0; i < 4; ++i)
        std::copy(matrix + 4 * i, matrix + 4 * i + 4, mWorldInput.m[i]);
    mWorldMode = 1;
    mWorldDirty = 1;
    mModelViewDirty = 1;
    Recompute();
}

// The order matters. UpdateProjection reads mSideAxis, which UpdateView recomputes, and the two
// products read the matrices refreshed just above them.
void TransformState::Recompute() {
    if (mWorldDirty)
        UpdateWorld();
    if (mViewDirty)
        UpdateView();
    if (mProjectionDirty)
        UpdateProjection();
    if (mModelViewDirty)
        UpdateModelView();
    if (mProjViewDirty)
        UpdateProjView();
    // Rebuilt on every call whatever the flags say: projection · view · world, so an object-space
    // point goes through the world matrix first.
    mComposite = Matrix::Multiply(Matrix::Multiply(mProjection, mView), mWorld);
    if (mDriver == nullptr)
        return;
    DriverProjection p;
    for (int i = 0; i < 4; ++i) {
        std::copy(mComposite.m[i], mComposite.m[i] + 4, p.mComposite[i]);
        std::copy(mModelView.m[i], mModelView.m[i] + 4, p.mModelView[i]);
    }
    p.mCentreX = mCentreX;
    p.mCentreY = mCentreY;
    p.mHalfWidth = mHalfWidth;
    p.mHalfHeight = mHalfHeight;
    p.mMinX = mMinX;
    p.mMaxX = mMaxX;
    p.mMinY = mMinY;
    p.mMaxY = mMaxY;
    p.mAspect = mAspect;
    p.mFieldOfView = mFieldOfView;
    // Example: a field of view of π/2 gives tan(π/4) = 1, so the reciprocal is 1.
    p.mInvTanHalfFov = 1.0f / std::tan(mFieldOfView * 0.5f);
    mDriver->SetProjection(p);
}

void TransformState::UpdateWorld() {
    if (mWorldMode == 0) {
        const float* r = mWorldRotation;
        const float s = mWorldScale;
        const float p[3] = {mWorldPosition.x, mWorldPosition.y, mWorldPosition.z};
        // Starting from identity leaves the bottom row as (0, 0, 0, 1).
        mWorld = Matrix::Identity();
        // Row i is row i of the rotation times the scale, with the position in column 3. Example:
        // scale 2, identity rotation and position (4, 0, 0) give a diagonal of 2, 2, 2 and m[0][3]
        // = 4.
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                mWorld.m[i][j] = s * r[3 * i + j];
            mWorld.m[i][3] = p[i];
        }
        // The rotation is taken to be orthonormal, so the inverse needs only its columns. A
        // scale of 0 (or one too small to invert) has no inverse: the zero matrix stands for it,
        // as for a singular matrix.
        const float k = 1.0f / s;
        if (s == 0.0f || !std::isfinite(k)) {
            mWorldInverse = Matrix::Zero();
        } else {
            mWorldInverse = Matrix::Identity();
            for (int i = 0; i < 3; ++i) {
                // c is column i of the rotation. Row i of the inverse is that column divided by
                // the scale, and its translation is minus the column's dot with the position,
                // divided by the scale. For the example above: m[0][0] = 0.5 and m[0][3] = -0.5 ×
                // 4 = -2.
                const float c[3] = {r[i], r[3 + i], r[6 + i]};
                for (int j = 0; j < 3; ++j)
                    mWorldInverse.m[i][j] = k * c[j];
                mWorldInverse.m[i][3] = -k * (c[0] * p[0] + c[1] * p[1] + c[2] * p[2]);
            }
        }
    } else {
        // The input uses the row-vector convention, so its transpose is the column-vector matrix
        // the rest of the class uses.
        mWorld = mWorldInput.Transposed();
        Matrix adjugate;
        // The adjugate is the transposed cofactor matrix: cofactor (i, j), signed by the parity of
        // i + j, is stored at (j, i).
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                const float sign = ((i + j) & 1) != 0 ? -1.0f : 1.0f;
                adjugate.m[j][i] = sign * Minor(mWorld, i, j);
            }
        }
        float det = 0.0f;
        // The determinant, expanded along row 0: row 0 of mWorld against column 0 of the adjugate.
        for (int j = 0; j < 4; ++j)
            det += mWorld.m[0][j] * adjugate.m[j][0];
        if (det == 0.0f) {
            mWorldInverse = Matrix::Zero();
        } else {
            const float k = 1.0f / det;
            for (auto& row : adjugate.m) {
                for (float& v : row)
                    v *= k;
            }
            // A determinant small enough for 1 / det or the products to overflow leaves non-finite
            // entries; those also fall back to the zero matrix.
            mWorldInverse = IsFinite(adjugate) ? adjugate : Matrix::Zero();
        }
    }
    mWorldTranspose = mWorld.Transposed();
    // The eye is carried through the inverse world matrix. With a zero inverse it lands on the
    // origin.
    mEyeInObject = Vector3(RowDot(mWorldInverse, 0, mEye), RowDot(mWorldInverse, 1, mEye),
                           RowDot(mWorldInverse, 2, mEye));
    mWorldDirty = 0;
}

void TransformState::UpdateView() {
    // Side = up × back, then normalised. Up and back are used as given and are not normalised
    // here.
    Vector3::Cross(mUpAxis, mBackAxis, mSideAxis);
    mSideAxis.Normalize();
    const Vector3* axes[3] = {&mSideAxis, &mUpAxis, &mBackAxis};
    mView = Matrix::Identity();
    for (int i = 0; i < 3; ++i) {
        mView.m[i][0] = axes[i]->x;
        mView.m[i][1] = axes[i]->y;
        mView.m[i][2] = axes[i]->z;
        // The translation -(P · axis) puts the view point P, not the eye, at the view-space
        // origin.
        mView.m[i][3] = -Vector3::Dot(mViewPoint, *axes[i]);
    }
    mViewDirty = 0;
}

void TransformState::UpdateProjection() {
    // e is the eye relative to the view point. d, its component along the back axis, is the eye's
    // distance from the window plane.
    const Vector3 e = mEye - mViewPoint;
    const float d = Vector3::Dot(e, mBackAxis);
    mWindowDistance = d;
    const float l = mWindowLeft;
    const float r = mWindowRight;
    const float t = mWindowTop;
    const float b = mWindowBottom;
    // ox and oy are the window centre's offset from the eye, measured along the side and up axes.
    const float ox = (l + r) * 0.5f - Vector3::Dot(e, mSideAxis);
    const float oy = (t + b) * 0.5f - Vector3::Dot(e, mUpAxis);
    const float n = mNear;
    const float f = mFar;
    mProjection = Matrix::Zero();
    mProjection.m[0][0] = 2.0f * d / (r - l);
    mProjection.m[0][2] = (2.0f * ox + (l + r)) / (r - l);
    mProjection.m[0][3] = -2.0f * (l + r) * d / (r - l);
    mProjection.m[1][1] = 2.0f * d / (t - b);
    mProjection.m[1][2] = (2.0f * oy + (t + b)) / (t - b);
    mProjection.m[1][3] = -2.0f * (t + b) * d / (t - b);
    // With w = d - z (row 3 below), a point n in front of the eye (z = d - n) gets depth 0 and a
    // point f in front (z = d - f) gets depth 1. For z = d - f: clip z = f(f - n)/(f - n) = f, w =
    // f, so depth = 1.
    mProjection.m[2][2] = -f / (f - n);
    mProjection.m[2][3] = (d - n) * f / (f - n);
    // Clip w = d - z is the point's distance in front of the eye along the back axis; it is zero
    // in the eye plane.
    mProjection.m[3][2] = -1.0f;
    mProjection.m[3][3] = d;
    mProjectionDirty = 0;
}

void TransformState::UpdateModelView() {
    mModelView = Matrix::Multiply(mView, mWorld);
    mModelViewDirty = 0;
}

void TransformState::UpdateProjView() {
    mProjView = Matrix::Multiply(mProjection, mView);
    mProjViewDirty = 0;
}

bool TransformState::ProjectPoint(const Vector3& point, float out[4]) const {
    // mProjView contains no world matrix, so the point is taken in world space.
    const Matrix& m = mProjView;
    const float clipW = RowDot(m, 3, point);
    const float w = 1.0f / clipW;
    // Screen x is the viewport centre minus the normalised coordinate times the half width, so a
    // normalised x of 1 lands on mMinX.
    const float x = mCentreX - RowDot(m, 0, point) * w * mHalfWidth;
    const float y = mCentreY - RowDot(m, 1, point) * w * mHalfHeight;
    const float depth = RowDot(m, 2, point) * w;
    // The test comes after the division: a zero or non-finite w, or any non-finite output, takes
    // the failure path.
    if (clipW == 0.0f || !std::isfinite(w) || !std::isfinite(x) || !std::isfinite(y) ||
        !std::isfinite(depth)) {
        std::fill(out, out + 4, 0.0f);
        return false;
    }
    out[0] = x;
    out[1] = y;
    out[2] = std::clamp(depth, 0.0f, 1.0f);
    out[3] = 1.0f;
    return true;
}
