/*
 * Provides float value types for positions, directions, rotations, colours and transforms, with
 * the scalar helpers they lean on. The types own no memory and share no state, so they can be
 * copied freely and called in any order. Angles enter and leave in degrees; radians appear only
 * inside the trigonometry. Normalising a vector that is too short gives zero, and a degenerate
 * quaternion gives identity, so neither divides by zero. Quaternion products apply their
 * right-hand factor first, so a chain of rotations reads from right to left.
 */
#pragma once
// Small value types for game maths: vectors, quaternions, colours, matrices.
// Rotations follow the left-handed, y-up convention the game data is authored
// in: Euler angles in degrees applied z, then x, then y.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qm {

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// The smallest normal float, not the rounding step near 1: adding it to 1 changes nothing. It
// serves as a floor for tolerances around zero.
inline constexpr float Epsilon = 1.17549435e-38f;
inline constexpr float Infinity = INFINITY;

// NaN fails both comparisons and comes back unchanged, so clamping doesn't filter it out.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Works for reversed ranges too: InverseLerp(10, 0, 2.5) is -7.5 / -10 = 0.75. An empty range
// gives 0 instead of dividing by zero.
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
inline bool Approximately(float a, float b) {
  // The tolerance grows with the inputs: near 1000 it is about 0.001. The floor keeps it above
  // zero, so that 0 and 0 pass the strict comparison.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}
// floor rounds down, so negatives wrap upwards: Repeat(-30, 360) is -30 + 360 = 330. The clamp
// catches rounding at the ends, which means the result can equal length itself.
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
// Shortest signed difference between two angles in degrees, in (-180, 180].
inline float DeltaAngle(float current, float target) {
  // From 10 to 350 the raw difference 340 exceeds 180 and becomes -20; from 350 to 10, -340 wraps
  // to 20.
  float d = Repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}
inline float MoveTowards(float current, float target, float maxDelta) {
  // Landing exactly on the target stops the value from overshooting and then swinging around it on
  // later calls.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}
inline int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
// nearbyint follows the current rounding mode, by default ties to even: 2.5 gives 2 and 3.5 gives
// 4.
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
inline int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
}  // namespace Mathf

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(Vector2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vector2& operator-=(Vector2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  Vector2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  constexpr bool operator==(const Vector2&) const = default;
  float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector2 normalized() const {
    float m = magnitude();
    // Vectors no longer than 1e-5 become zero, so callers that need a direction must handle a zero
    // result.
    return m > 1e-5f ? *this / m : Vector2{};
  }
  static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
  static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    t = Mathf::Clamp01(t);
    return a + (b - a) * t;
  }
};
inline constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
  // Not explicit, so a Vector2 can be passed wherever a Vector3 is expected, landing on the z = 0
  // plane.
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0.0f) {}
  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vector3& operator-=(Vector3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vector3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  // Exact comparison of each component, with no tolerance; computed positions that differ by
  // rounding are unequal.
  constexpr bool operator==(const Vector3&) const = default;
  constexpr Vector2 xy() const { return {x, y}; }
  float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector3 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : Vector3{};
  }
  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    t = Mathf::Clamp01(t);
    return a + (b - a) * t;
  }
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  // Works per axis, so the result may be neither input: (1, 5, 0) and (2, 3, 4) give (1, 3, 0).
  // With Max this grows a bounding box.
  static Vector3 Min(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
  static Vector3 Max(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
};
inline constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

struct Quaternion {
  // The default is the identity rotation, not all zeros.
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quaternion identity() { return {}; }

  // (a * b) * v equals a * (b * v): b turns the vector first. Swapping the factors generally gives
  // another rotation.
  Quaternion operator*(const Quaternion& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
            w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  Vector3 operator*(Vector3 v) const {
    // v' = v + 2w(q x v) + 2 q x (q x v)
    Vector3 q{x, y, z};
    // t holds the shared 2(q x v), so two cross products are enough. The shortcut assumes a unit
    // quaternion; other lengths distort the vector as well as turning it.
    Vector3 t = Vector3::Cross(q, v) * 2.0f;
    return v + t * w + Vector3::Cross(q, t);
  }
  // Compares raw components, so q and -q differ here although they turn vectors alike. Angle()
  // treats them as the same rotation.
  bool operator==(const Quaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }

  static Quaternion AngleAxis(float degrees, Vector3 axis) {
    Vector3 a = axis.normalized();
    // A quaternion holds half the angle: 90 degrees about y gives about (0, 0.707, 0, 0.707).
    float h = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
  }
  // Rotation by z degrees about z, then x about x, then y about y.
  static Quaternion Euler(float ex, float ey, float ez) {
    // The rightmost factor acts first, which is why z is written last.
    return AngleAxis(ey, {0, 1, 0}) * AngleAxis(ex, {1, 0, 0}) * AngleAxis(ez, {0, 0, 1});
  }
  static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
  Quaternion Inverse() const {
    // Dividing by the squared length makes this a true inverse for quaternions that aren't unit
    // length as well.
    float n = x * x + y * y + z * z + w * w;
    if (n <= 0.0f) return {};
    return {-x / n, -y / n, -z / n, w / n};
  }
  Quaternion normalized() const {
    float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n < 1e-8f) return {};
    return {x / n, y / n, z / n, w / n};
  }
  static float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static float Angle(const Quaternion& a, const Quaternion& b) {
    // fabs treats q and -q as one rotation, and min stops rounding from pushing the dot product
    // past 1, where acos returns NaN.
    float d = std::min(std::fabs(Dot(a, b)), 1.0f);
    // Close to 1 the dot product is too coarse to trust, so rotations less than roughly 0.16
    // degrees apart read as 0.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
  }
  static Quaternion Slerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    float d = Dot(a, b);
    // b and -b are the same rotation; flipping the sign picks the one nearer to a, so the blend
    // takes the shorter arc.
    if (d < 0.0f) {
      b = {-b.x, -b.y, -b.z, -b.w};
      d = -d;
    }
    // For nearly equal rotations sin(th) approaches zero and the division below loses precision. A
    // straight blend, renormalised, is close enough over so small an arc.
    if (d > 0.9995f) {
      return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
          .normalized();
    }
    float th = std::acos(d);
    float s = std::sin(th);
    // The weights are (1, 0) at t = 0 and (0, 1) at t = 1. In between they keep the turning speed
    // even.
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
  }
  // Euler angles in degrees, each in [0, 360), inverse of Euler().
  Vector3 eulerAngles() const;
  // Rotation whose forward (+z) is `forward` and whose up is as close to `up` as possible.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = {0, 1, 0});
};

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  // Scales alpha along with the colour: white() * 0.5f is also half transparent. Results aren't
  // clamped to [0, 1].
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  static Color Lerp(Color x, Color y, float t) {
    t = Mathf::Clamp01(t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  // "#RRGGBB" or "#RRGGBBAA"; returns false on anything else.
  static bool FromHex(const char* text, Color& out);
};

// Column-major 4x4 matrix: m[col][row]; points transform as M * (x, y, z, 1).
struct Matrix4x4 {
  // The first index picks the column, so a point's translation comes from m[3][0..2], not from the
  // last entry of each inner array.
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  static Matrix4x4 identity() { return {}; }
  static Matrix4x4 TRS(Vector3 t, const Quaternion& r, Vector3 s);
  static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector3 MultiplyPoint(Vector3 p) const;     // with perspective divide
  Vector3 MultiplyPoint3x4(Vector3 p) const;  // affine only
  Vector3 MultiplyVector(Vector3 v) const;
  void MultiplyPoint4(Vector3 p, float out[4]) const;
  Matrix4x4 inverse() const;
  // Drops the column's fourth element. c must be 0 to 3; it isn't checked.
  Vector3 GetColumn3(int c) const { return {m[c][0], m[c][1], m[c][2]}; }
};

}  // namespace qm
