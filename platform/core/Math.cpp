/*
 * Implements the quaternion, colour and 4x4 matrix arithmetic. Matrices are indexed m[column][row]
 * and act on column vectors, so in a * b the right-hand b applies first, and a translation sits in
 * m[3]. TRS and Perspective build matrices, operator* chains them, and the Multiply functions
 * apply them with or without the translation and the divide by w.
 */
#include "platform/core/Math.h"

#include <cstring>

namespace qm {

namespace {
// Brings an angle into the range from 0 up to, but not including, 360. fmod keeps the sign of its
// input, so -90 stays -90 and then becomes 270.
float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0.0f) r += 360.0f;
  // A tiny negative such as -1e-8 plus 360 rounds to exactly 360 in a float, which has to become
  // 0.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

Vector3 Quaternion::eulerAngles() const {
  // Rotation matrix of this quaternion, then decomposed as Ry * Rx * Rz.
  Quaternion q = normalized();
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  float m12 = 2.0f * (yz - wx);  // row 1, col 2
  // Rounding can push the sine slightly past 1, where asin would return NaN.
  float sx = Mathf::Clamp(-m12, -1.0f, 1.0f);
  float ex = std::asin(sx);
  float ey, ez;
  // With x near plus or minus 90 degrees, the y and z turns share one axis and the atan2 inputs of
  // this branch shrink towards 0. The other branch sets y to 0 and puts the whole turn into z, so
  // the angles can differ from those the rotation was built from. The bound is reached at about
  // 89.7 degrees.
  if (std::fabs(sx) < 0.99999f) {
    float m02 = 2.0f * (xz + wy), m22 = 1.0f - 2.0f * (xx + yy);
    float m10 = 2.0f * (xy + wz), m11 = 1.0f - 2.0f * (xx + zz);
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    float m01 = 2.0f * (xy - wz), m00 = 1.0f - 2.0f * (yy + zz);
    ey = 0.0f;
    ez = std::atan2(-m01, m00);
  }
  return {Wrap360(ex * Mathf::Rad2Deg), Wrap360(ey * Mathf::Rad2Deg), Wrap360(ez * Mathf::Rad2Deg)};
}

// Turns +z onto `forward`, with +y as near to `up` as that allows. Forward (0, 0, 1) with up (0,
// 1, 0) gives r = (1, 0, 0), a trace of 3 and s = 4, hence (0, 0, 0, 1). A near-zero forward gives
// a default Quaternion.
Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.normalized();
  if (f.sqrMagnitude() < 1e-10f) return {};
  Vector3 r = Vector3::Cross(up, f);
  // Here `up` is zero or parallel to f, so another axis stands in: x, unless f itself lies near x,
  // where the cross product could vanish again.
  if (r.sqrMagnitude() < 1e-10f) r = Vector3::Cross(std::fabs(f.x) < 0.9f ? Vector3{1, 0, 0} : Vector3{0, 0, 1}, f);
  r = r.normalized();
  Vector3 u = Vector3::Cross(f, r);
  // Matrix columns r, u, f to quaternion.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float tr = m00 + m11 + m22;
  Quaternion q;
  // Each branch divides by s, four times the component it takes from the diagonal, so the choice
  // keeps s well away from 0. A half turn about y has a trace of -1 and w = 0; the m11 branch then
  // gets s = 4 and y = 1.
  if (tr > 0.0f) {
    float s = std::sqrt(tr + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

// `out` is written only on success. Six digits leave alpha at 1: "#FF8000" gives 1, 128/255 (about
// 0.502), 0 and 1.
bool Color::FromHex(const char* text, Color& out) {
  if (!text || text[0] != '#') return false;
  size_t n = std::strlen(text + 1);
  if (n != 6 && n != 8) return false;
  float c[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < n / 2; ++i) {
    int hi = HexDigit(text[1 + 2 * i]), lo = HexDigit(text[2 + 2 * i]);
    if (hi < 0 || lo < 0) return false;
    c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

// Scales first, then rotates, then translates. The first three columns are the rotated axes times
// their scale. q is not normalised here, so it must come in with unit length, or the axes are
// distorted.
Matrix4x4 Matrix4x4::TRS(Vector3 t, const Quaternion& q, Vector3 s) {
  Matrix4x4 r;
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r.m[0][0] = (1 - 2 * (yy + zz)) * s.x;
  r.m[0][1] = (2 * (xy + wz)) * s.x;
  r.m[0][2] = (2 * (xz - wy)) * s.x;
  r.m[0][3] = 0;
  r.m[1][0] = (2 * (xy - wz)) * s.y;
  r.m[1][1] = (1 - 2 * (xx + zz)) * s.y;
  r.m[1][2] = (2 * (yz + wx)) * s.y;
  r.m[1][3] = 0;
  r.m[2][0] = (2 * (xz + wy)) * s.z;
  r.m[2][1] = (2 * (yz - wx)) * s.z;
  r.m[2][2] = (1 - 2 * (xx + yy)) * s.z;
  r.m[2][3] = 0;
  r.m[3][0] = t.x;
  r.m[3][1] = t.y;
  r.m[3][2] = t.z;
  r.m[3][3] = 1;
  return r;
}

// fovY is the full vertical angle in degrees. n and f must differ and aspect must not be 0, as
// both are divided by.
Matrix4x4 Matrix4x4::Perspective(float fovY, float aspect, float n, float f) {
  // Left-handed view space (camera looks down +z), clip depth in [-1, 1].
  Matrix4x4 r;
  float t = 1.0f / std::tan(fovY * Mathf::Deg2Rad * 0.5f);
  for (auto& c : r.m)
    for (float& v : c) v = 0;
  r.m[0][0] = t / aspect;
  r.m[1][1] = t;
  // After the divide by w, which is the view z, n lands on -1 and f on 1. With n = 1 and f = 3 the
  // two depth terms are 2 and -3: z = 1 gives (2 - 3) / 1 = -1, and z = 3 gives (6 - 3) / 3 = 1.
  r.m[2][2] = (f + n) / (f - n);
  r.m[2][3] = 1.0f;
  r.m[3][2] = -2.0f * f * n / (f - n);
  return r;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[k][row] * o.m[c][k];
      r.m[c][row] = s;
    }
  return r;
}

// Leaves w undivided in out[3]. Under Perspective that is the view depth, so it is 0 or negative
// for a point level with or behind the camera.
void Matrix4x4::MultiplyPoint4(Vector3 p, float out[4]) const {
  for (int row = 0; row < 4; ++row) out[row] = m[0][row] * p.x + m[1][row] * p.y + m[2][row] * p.z + m[3][row];
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  float o[4];
  MultiplyPoint4(p, o);
  // A w of 0 has no finite point; x, y and z then come back undivided.
  float w = o[3] != 0.0f ? 1.0f / o[3] : 1.0f;
  return {o[0] * w, o[1] * w, o[2] * w};
}

// Does not compute w, so it fits only matrices whose last row is 0, 0, 0, 1, such as those from
// TRS. A projection needs MultiplyPoint.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
          m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
          m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
}

// Leaves out m[3], so a translation does not affect a direction. Scale still does, and the result
// is not normalised.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
          m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

Matrix4x4 Matrix4x4::inverse() const {
  // General 4x4 inverse by cofactors.
  const float* a = &m[0][0];
  // The flat index is 4 * column + row, so a[12] to a[14] hold the translation. inv collects the
  // cofactors, already transposed, in the same layout; the last loop divides them by the
  // determinant.
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] -
           a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] +
           a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] -
           a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] +
            a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
            a[8] * a[2] * a[5];
  // Reuses the cofactors just made, expanding along the first column of the matrix.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Matrix4x4 r;
  // A singular matrix, such as a TRS with a scale of 0 on one axis, has no inverse, and a
  // default-constructed matrix comes back.
  if (det == 0.0f) return r;
  det = 1.0f / det;
  float* o = &r.m[0][0];
  for (int i = 0; i < 16; ++i) o[i] = inv[i] * det;
  return r;
}

}  // namespace qm
