/*
 * Builds and combines 4 x 4 transforms and applies them to points. The builders fill the caller's
 * matrix and return the same pointer, so calls can be nested. With row vectors the translation
 * sits in the fourth row, and world, view and projection are multiplied in that order before
 * TransformCoord.
 */
#include "platform/matrix.h"

#include <cmath>

namespace plat {
namespace {

Vector3 Normal(Vector3 v) {
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector comes back unchanged instead of being divided by zero.
    if (len == 0.0f) return v;
    return Vector3{v.x / len, v.y / len, v.z / len};
}

Vector3 Cross(const Vector3& a, const Vector3& b) {
    return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

Matrix* MatrixIdentity(Matrix* out) {
    *out = Matrix{};
    for (int i = 0; i < 4; ++i) out->m[i][i] = 1.0f;
    return out;
}

Matrix* MatrixMultiply(Matrix* out, const Matrix* a, const Matrix* b) {
    // The product is gathered in a local because writing to out directly would spoil inputs still
    // to be read when it aliases a or b.
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a->m[i][k] * b->m[k][j];
            r.m[i][j] = s;
        }
    *out = r;
    return out;
}

Matrix* MatrixScaling(Matrix* out, float sx, float sy, float sz) {
    MatrixIdentity(out);
    out->m[0][0] = sx;
    out->m[1][1] = sy;
    out->m[2][2] = sz;
    return out;
}

Matrix* MatrixTranslation(Matrix* out, float x, float y, float z) {
    MatrixIdentity(out);
    out->m[3][0] = x;
    out->m[3][1] = y;
    out->m[3][2] = z;
    return out;
}

Matrix* MatrixRotationX(Matrix* out, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    MatrixIdentity(out);
    out->m[1][1] = c;
    out->m[1][2] = s;
    out->m[2][1] = -s;
    out->m[2][2] = c;
    return out;
}

Matrix* MatrixRotationY(Matrix* out, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    MatrixIdentity(out);
    // A quarter turn gives c = 0 and s = 1, so (0, 0, 1) becomes the third row, (1, 0, 0). The
    // minus sign sits in the first row here, unlike the X and Z rotations.
    out->m[0][0] = c;
    out->m[0][2] = -s;
    out->m[2][0] = s;
    out->m[2][2] = c;
    return out;
}

Matrix* MatrixRotationZ(Matrix* out, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    MatrixIdentity(out);
    out->m[0][0] = c;
    out->m[0][1] = s;
    out->m[1][0] = -s;
    out->m[1][1] = c;
    return out;
}

Matrix* MatrixLookAtLH(Matrix* out, const Vector3* eye, const Vector3* at, const Vector3* up) {
    Vector3 z = Normal(Vector3{at->x - eye->x, at->y - eye->y, at->z - eye->z});
    // The up vector must not be parallel to the view direction, or the cross product is zero and
    // the x and y axes vanish.
    Vector3 x = Normal(Cross(*up, z));
    // Needs no Normal: z and x are already unit length and perpendicular.
    Vector3 y = Cross(z, x);
    MatrixIdentity(out);
    // The camera axes fill the columns, so multiplying a row vector takes its dot product with
    // each axis.
    out->m[0][0] = x.x;
    out->m[0][1] = y.x;
    out->m[0][2] = z.x;
    out->m[1][0] = x.y;
    out->m[1][1] = y.y;
    out->m[1][2] = z.y;
    out->m[2][0] = x.z;
    out->m[2][1] = y.z;
    out->m[2][2] = z.z;
    // Moves the eye to the origin, measured along the camera axes.
    out->m[3][0] = -Dot(x, *eye);
    out->m[3][1] = -Dot(y, *eye);
    out->m[3][2] = -Dot(z, *eye);
    return out;
}

Matrix* MatrixPerspectiveFovLH(Matrix* out, float fovY, float aspect, float zNear, float zFar) {
    // A 90 degree angle gives 1 / tan(45 degrees) = 1; an aspect of 2 then makes xScale 0.5.
    float yScale = 1.0f / std::tan(fovY / 2.0f);
    float xScale = yScale / aspect;
    *out = Matrix{};
    out->m[0][0] = xScale;
    out->m[1][1] = yScale;
    // With near 1 and far 5 the terms are 1.25 and -1.25: z = 1 gives 0 / 1 = 0, and z = 5 gives 5
    // / 5 = 1.
    out->m[2][2] = zFar / (zFar - zNear);
    // Copies the view depth into w, which makes the later division shrink distant points.
    out->m[2][3] = 1.0f;
    out->m[3][2] = -zNear * zFar / (zFar - zNear);
    return out;
}

Vector3 TransformCoord(const Vector3& v, const Matrix& m) {
    float r[4];
    for (int j = 0; j < 4; ++j) r[j] = v.x * m.m[0][j] + v.y * m.m[1][j] + v.z * m.m[2][j] + m.m[3][j];
    // With w at zero the undivided values are returned.
    if (r[3] == 0.0f) return Vector3{r[0], r[1], r[2]};
    return Vector3{r[0] / r[3], r[1] / r[3], r[2] / r[3]};
}

}  // namespace plat
