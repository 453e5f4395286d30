#pragma once
// Matrix helpers with the desktop utility library's conventions: row vectors
// (v' = v x M, so A x B applies A first), left-handed camera, depth mapped to 0..1.
// Any thread.
namespace plat {

struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct Matrix {
    float m[4][4] = {};
};

Matrix* MatrixIdentity(Matrix* out);
// out = a x b; out may alias a or b.
Matrix* MatrixMultiply(Matrix* out, const Matrix* a, const Matrix* b);
Matrix* MatrixScaling(Matrix* out, float sx, float sy, float sz);
Matrix* MatrixTranslation(Matrix* out, float x, float y, float z);
// Angles in radians.
Matrix* MatrixRotationX(Matrix* out, float angle);
Matrix* MatrixRotationY(Matrix* out, float angle);
Matrix* MatrixRotationZ(Matrix* out, float angle);
Matrix* MatrixLookAtLH(Matrix* out, const Vector3* eye, const Vector3* at, const Vector3* up);
Matrix* MatrixPerspectiveFovLH(Matrix* out, float fovY, float aspect, float zNear, float zFar);
// (x, y, z, 1) x m, divided by w.
Vector3 TransformCoord(const Vector3& v, const Matrix& m);

}  // namespace plat
