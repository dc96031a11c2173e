#pragma once

#include <cstdint>

#include "foundation/maths/Vector3.h"

class PrimitiveDriver;

// Takes object-space geometry to the screen: the camera's view, the projection built from its
// view window, the viewport mapping and the world transform of the drawable being drawn. The
// matrices (row-major, for column vectors) are derived lazily through five dirty flags, and after
// every change the object-to-clip matrix goes to the primitive driver.
class TransformState {
public:
    struct Matrix {
        float m[4][4];
        static Matrix Identity();
        static Matrix Zero();
        // a · b, the plain row-by-column product.
        static Matrix Multiply(const Matrix& a, const Matrix& b);
        Matrix Transposed() const;
    };

    TransformState();

    // The camera: eye E, window centre P, back axis Z, up axis Y, the view window (l, r, t, b),
    // near, far, horizontal field of view (radians), aspect, and the viewport (x0, x1, y0, y1).
    void SetCamera(const Vector3& eye, const Vector3& viewPoint, const Vector3& backAxis,
                   const Vector3& upAxis, float left, float right, float top, float bottom,
                   float nearDistance, float farDistance, float fieldOfView, float aspect,
                   const float viewport[4]);
    // World mode 0: rotation rows, then uniform scale, then translation.
    void SetWorldTransform(const Vector3& position, const float rotation[9], float scale);
    // World mode 1: the matrix in the row-vector convention (p' = (p, 1) G).
    void SetWorldMatrix(const float matrix[16]);

    void Recompute();
    void UpdateWorld();
    void UpdateView();
    void UpdateProjection();
    void UpdateModelView();
    void UpdateProjView();

    // Screen x, screen y, depth clamped to [0, 1], and 1. False, with all four 0, for a point
    // in the eye plane (w = 0) or a projection that gives no finite result.
    bool ProjectPoint(const Vector3& point, float out[4]) const;

    void SetDriver(PrimitiveDriver* driver) { mDriver = driver; }
    PrimitiveDriver* GetDriver() const { return mDriver; }

    Vector3 mEye{0.0f, 0.0f, 0.0f};
    Vector3 mEyeInObject{0.0f, 0.0f, 0.0f};
    Vector3 mViewPoint{0.0f, 0.0f, 2.0f};
    Vector3 mBackAxis{0.0f, 0.0f, -1.0f};
    Vector3 mUpAxis{0.0f, 1.0f, 0.0f};
    Vector3 mSideAxis{1.0f, 0.0f, 0.0f};
    float mWindowDistance = 0.0f;
    float mNear = 0.0f;
    float mFar = 0.0f;
    float mFieldOfView = 0.0f;
    float mAspect = 0.0f;
    float mWindowLeft = 0.0f;
    float mWindowRight = 0.0f;
    float mWindowTop = 0.0f;
    float mWindowBottom = 0.0f;
    float mHalfWidth = 0.0f;
    float mHalfHeight = 0.0f;
    float mCentreX = 0.0f;
    float mCentreY = 0.0f;
    float mMinX = 0.0f;
    float mMaxX = 0.0f;
    float mMinY = 0.0f;
    float mMaxY = 0.0f;
    uint32_t mWorldMode = 0;
    Vector3 mWorldPosition{0.0f, 0.0f, 0.0f};
    float mWorldRotation[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    float mWorldScale = 1.0f;
    Matrix mWorldInput = Matrix::Identity();
    Matrix mWorld = Matrix::Identity();
    Matrix mView = Matrix::Identity();
    Matrix mProjection = Matrix::Identity();
    Matrix mModelView = Matrix::Identity();
    Matrix mProjView = Matrix::Identity();
    Matrix mComposite = Matrix::Identity();
    Matrix mWorldInverse = Matrix::Identity();
    Matrix mWorldTranspose = Matrix::Identity();
    uint8_t mWorldDirty = 1;
    uint8_t mViewDirty = 1;
    uint8_t mProjectionDirty = 1;
    uint8_t mModelViewDirty = 1;
    uint8_t mProjViewDirty = 1;

private:
    PrimitiveDriver* mDriver = nullptr;
};
