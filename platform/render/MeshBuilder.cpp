/*
 * Builds simple shapes as indexed triangle meshes, one colour per mesh. Each shape function makes
 * a Builder, adds vertices, then adds faces that name those vertices by index, and returns the
 * mesh through Done. Faces come with a rough outward direction from which Builder picks the
 * winding. Solids of revolution without a hole hand a height/radius profile to Revolve, Prism cuts
 * its caps with Triangulate, and the rest lay out their own corners or grids. No state outlives a
 * call.
 */
#include "platform/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// Collects triangles and turns each one to face `outward` (clockwise seen
// from outside), so no builder has to get its windings right by hand.
struct Builder {
  std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
  Color color;
  explicit Builder(const char* name, Color c) : color(c) { mesh->name = name; }

  // Vertices and colours grow together, which keeps Mesh's rule of one colour per vertex. The
  // returned index stays valid because no builder removes vertices.
  int32_t Vertex(Vector3 p) {
    mesh->vertices.push_back(p);
    mesh->colors.push_back(color);
    return static_cast<int32_t>(mesh->vertices.size()) - 1;
  }
  // In this left-handed space the cross product of a clockwise triangle points at the viewer, so a
  // negative dot product with `outward` means the winding is reversed, and swapping two corners
  // turns it. Only the sign counts: `outward` needs no unit length and may lean, but at a right
  // angle to the face normal it decides nothing and the given order stays.
  void Tri(int32_t a, int32_t b, int32_t c, Vector3 outward) {
    const auto& v = mesh->vertices;
    Vector3 n = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
    if (Vector3::Dot(n, outward) < 0) std::swap(b, c);
    mesh->triangles.insert(mesh->triangles.end(), {a, b, c});
  }
  // Splits along the diagonal a-c, so the corners must run round the rim, in either sense. A
  // crossed order such as a, c, b, d would give overlapping triangles.
  void Quad(int32_t a, int32_t b, int32_t c, int32_t d, Vector3 outward) {
    Tri(a, b, c, outward);
    Tri(a, c, d, outward);
  }
  std::shared_ptr<Mesh> Done() {
    mesh->Touch();
    return mesh;
  }
};

// Shoelace sum: positive for a counter-clockwise outline, negative for a clockwise one. The square
// (0,0), (1,0), (1,1), (0,1) adds 0 + 1 + 1 + 0 and gives 1; reversed it gives -1.
float SignedArea(const std::vector<Vector2>& p) {
  float a = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) {
    const Vector2& u = p[i];
    const Vector2& w = p[(i + 1) % n];
    a += u.x * w.y - w.x * u.y;
  }
  return a * 0.5f;
}

// Tests on which side of each edge p lies. Mixed signs mean outside, so either winding of a, b, c
// works, and a point on an edge counts as inside.
bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
  auto cross = [](Vector2 o, Vector2 u, Vector2 w) { return (u.x - o.x) * (w.y - o.y) - (u.y - o.y) * (w.x - o.x); };
  float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
  bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

// Ear clipping of a simple polygon given counter-clockwise; returns index triples.
std::vector<int> Triangulate(const std::vector<Vector2>& p) {
  // `idx` holds the corners still to be cut, in outline order; the triples index into `p`. Each
  // pass removes one corner or ends the loop. An outline of n corners that is cut completely gives
  // n - 2 triangles, so 5 corners give 3.
  std::vector<int> out, idx(p.size());
  for (size_t i = 0; i < p.size(); ++i) idx[i] = static_cast<int>(i);
  size_t guard = 0;
  while (idx.size() > 3 && guard++ < p.size() * p.size()) {
    bool clipped = false;
    for (size_t i = 0; i < idx.size(); ++i) {
      int ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
      Vector2 a = p[ia], b = p[ib], c = p[ic];
      float convex = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
      // Zero or negative means a straight or inward corner, which cannot be an ear. The sign reads
      // this way only for counter-clockwise input.
      if (convex <= 0) continue;
      bool ear = true;
      for (int j : idx)
        if (j != ia && j != ib && j != ic && InTriangle(p[j], a, b, c)) {
          ear = false;
          break;
        }
      if (!ear) continue;
      out.insert(out.end(), {ia, ib, ic});
      // With the tip gone its two neighbours become adjacent, and the search starts again from the
      // first corner left.
      idx.erase(idx.begin() + static_cast<long>(i));
      clipped = true;
      break;
    }
    if (!clipped) break;  // degenerate outline: give up on the rest
  }
  // The last three corners form the final triangle. After an early stop more than three are left,
  // and nothing is added for them.
  if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
  return out;
}

// Latitude/longitude body around y: rings of (y, radius) from bottom to top.
std::shared_ptr<Mesh> Revolve(const char* name, const std::vector<Vector2>& profile, int segments, Color c,
                              float axisLo, float axisHi) {
  // In a profile entry x is the height and y the radius. Neighbouring bands share the vertices of
  // the ring between them.
  Builder b(name, c);
  if (segments < 3) segments = 3;
  std::vector<std::vector<int32_t>> rings;
  for (const Vector2& pr : profile) {
    std::vector<int32_t> ring;
    // A radius of nearly zero is a pole and gets one vertex instead of `segments` coinciding ones.
    // The ring's size later tells the face loop to make a fan there.
    int count = pr.y <= 1e-6f ? 1 : segments;
    for (int s = 0; s < count; ++s) {
      float a = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
      ring.push_back(b.Vertex({pr.y * std::cos(a), pr.x, pr.y * std::sin(a)}));
    }
    rings.push_back(std::move(ring));
  }
  // Points from the nearest spot on the axis between axisLo and axisHi to the middle of the face.
  // That spot must lie inside the body: with 0 and 0, a cylinder cap at y = -1 gets a direction
  // with y = -1, so it faces down. If the middle falls on the spot itself, its height picks up or
  // down.
  auto outward = [&](std::initializer_list<int32_t> ids) {
    Vector3 centre;
    for (int32_t i : ids) centre += b.mesh->vertices[static_cast<size_t>(i)];
    centre = centre / static_cast<float>(ids.size());
    float y = Mathf::Clamp(centre.y, axisLo, axisHi);
    Vector3 o = centre - Vector3{0, y, 0};
    return o.sqrMagnitude() > 1e-12f ? o : Vector3{0, centre.y > 0 ? 1.0f : -1.0f, 0};
  };
  for (size_t r = 0; r + 1 < rings.size(); ++r) {
    const auto& lo = rings[r];
    const auto& hi = rings[r + 1];
    for (int s = 0; s < segments; ++s) {
      // The last segment joins back to vertex 0, so a ring carries no duplicate vertex at the
      // seam.
      int s1 = (s + 1) % segments;
      // Two poles in a row span no surface.
      if (lo.size() == 1 && hi.size() == 1) continue;
      if (lo.size() == 1) {
        b.Tri(lo[0], hi[static_cast<size_t>(s)], hi[static_cast<size_t>(s1)],
              outward({lo[0], hi[static_cast<size_t>(s)], hi[static_cast<size_t>(s1)]}));
      } else if (hi.size() == 1) {
        b.Tri(lo[static_cast<size_t>(s)], lo[static_cast<size_t>(s1)], hi[0],
              outward({lo[static_cast<size_t>(s)], lo[static_cast<size_t>(s1)], hi[0]}));
      } else {
        int32_t a = lo[static_cast<size_t>(s)], bb = lo[static_cast<size_t>(s1)], cc = hi[static_cast<size_t>(s1)],
                d = hi[static_cast<size_t>(s)];
        b.Quad(a, bb, cc, d, outward({a, bb, cc, d}));
      }
    }
  }
  return b.Done();
}

}  // namespace

// Faces do not share corners: 24 vertices and 12 triangles.
std::shared_ptr<Mesh> MeshBuilder::Box(Vector3 size, Color c) {
  Builder b("Box", c);
  Vector3 h = size * 0.5f;
  const Vector3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vector3& f : n) {
    // Two axes across the face.
    Vector3 u = std::fabs(f.x) > 0 ? Vector3{0, 1, 0} : Vector3{1, 0, 0};
    // u and w span the face. For +x they are +y and +z, and with size (2, 4, 6) corner(-1, -1) is
    // (1, -1, -1) scaled by (1, 2, 3), which gives (1, -2, -3).
    Vector3 w = Vector3::Cross(f, u);
    auto corner = [&](float su, float sw) {
      Vector3 p = f + u * su + w * sw;
      return b.Vertex(Vector3::Scale(p, h));
    };
    // C++ leaves the evaluation order of these arguments open, so the numbering of the four
    // vertices is not fixed. The indices still reach Quad in rim order.
    b.Quad(corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1), f);
  }
  return b.Done();
}

std::shared_ptr<Mesh> MeshBuilder::TiledBox(Vector3 size, float cell, Color c) {
  Builder b("TiledBox", c);
  Vector3 h = size * 0.5f;
  // The cell size is a divisor below, so zero and negative values are raised to 0.05.
  cell = std::max(cell, 0.05f);
  const Vector3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vector3& f : n) {
    Vector3 u = std::fabs(f.x) > 0 ? Vector3{0, 1, 0} : Vector3{1, 0, 0};
    Vector3 w = Vector3::Cross(f, u);
    // Cells along each axis of the face, from the box's extent on that axis.
    auto extent = [&](Vector3 axis) { return std::fabs(Vector3::Dot(axis, size)); };
    // Rounding up keeps cells at or below `cell`: 3 units at 1.25 give ceil(2.4) = 3 cells of 1
    // unit. Past 64 cells the limit wins, so 100 units at 1 give cells of 1.5625. The minimum of 1
    // keeps a flat side from dividing by zero.
    int nu = std::clamp(static_cast<int>(std::ceil(extent(u) / cell)), 1, 64);
    int nw = std::clamp(static_cast<int>(std::ceil(extent(w) / cell)), 1, 64);
    int32_t first = static_cast<int32_t>(b.mesh->vertices.size());
    for (int j = 0; j <= nw; ++j)
      for (int i = 0; i <= nu; ++i) {
        float su = -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(nu);
        float sw = -1.0f + 2.0f * static_cast<float>(j) / static_cast<float>(nw);
        b.Vertex(Vector3::Scale(f + u * su + w * sw, h));
      }
    // Each row holds nu + 1 vertices: with nu = 3, at(1, 2) is first + 9.
    auto at = [&](int i, int j) { return first + j * (nu + 1) + i; };
    for (int j = 0; j < nw; ++j)
      for (int i = 0; i < nu; ++i) b.Quad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), f);
  }
  return b.Done();
}

std::shared_ptr<Mesh> MeshBuilder::Quad(Vector2 size, Color c) {
  Builder b("Quad", c);
  float x = size.x * 0.5f, y = size.y * 0.5f;
  b.Quad(b.Vertex({-x, -y, 0}), b.Vertex({-x, y, 0}), b.Vertex({x, y, 0}), b.Vertex({x, -y, 0}), {0, 0, -1});
  return b.Done();
}

std::shared_ptr<Mesh> MeshBuilder::Prism(const std::vector<Vector2>& outlineIn, float depth, Color c) {
  Builder b("Prism", c);
  std::vector<Vector2> outline = outlineIn;
  // Too few points for an area: the caller gets an empty mesh, not null.
  if (outline.size() < 3) return b.Done();
  // The ear test and the side directions below both rely on counter-clockwise order, so a
  // clockwise outline is turned round in the local copy.
  if (SignedArea(outline) < 0) std::reverse(outline.begin(), outline.end());
  float z = depth * 0.5f;
  std::vector<int> tris = Triangulate(outline);
  std::vector<int32_t> front, back;
  for (const Vector2& p : outline) front.push_back(b.Vertex({p.x, p.y, -z}));
  for (const Vector2& p : outline) back.push_back(b.Vertex({p.x, p.y, z}));
  // Both caps use the same triples; the opposite outward directions make Tri flip one of them.
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    b.Tri(front[static_cast<size_t>(tris[i])], front[static_cast<size_t>(tris[i + 1])],
          front[static_cast<size_t>(tris[i + 2])], {0, 0, -1});
    b.Tri(back[static_cast<size_t>(tris[i])], back[static_cast<size_t>(tris[i + 1])],
          back[static_cast<size_t>(tris[i + 2])], {0, 0, 1});
  }
  for (size_t i = 0, n = outline.size(); i < n; ++i) {
    size_t j = (i + 1) % n;
    // The edge from (0,0) to (1,0) at the bottom of a square gives `out` = (0, -1), which points
    // down and away from the shape.
    Vector2 e = outline[j] - outline[i];
    Vector3 out{e.y, -e.x, 0};  // right of the edge: outside for a counter-clockwise outline
    // Separate vertices so the side faces keep their own corners.
    int32_t a = b.Vertex({outline[i].x, outline[i].y, -z}), bb = b.Vertex({outline[j].x, outline[j].y, -z});
    int32_t cc = b.Vertex({outline[j].x, outline[j].y, z}), d = b.Vertex({outline[i].x, outline[i].y, z});
    b.Quad(a, bb, cc, d, out);
  }
  return b.Done();
}

std::shared_ptr<Mesh> MeshBuilder::Strip(const std::vector<Vector3>& points, float width, Color c, bool closed) {
  Builder b("Strip", c);
  size_t n = points.size();
  if (n < 2) return b.Done();
  float hw = width * 0.5f;
  std::vector<int32_t> left, right;
  for (size_t i = 0; i < n; ++i) {
    bool hasPrev = i > 0 || closed, hasNext = i + 1 < n || closed;
    Vector2 p = points[i].xy();
    // Only x and y steer the ribbon; z is carried over to both of its edges. An open end has one
    // neighbour and takes its direction from that segment alone.
    Vector2 dPrev = hasPrev ? (p - points[(i + n - 1) % n].xy()).normalized() : Vector2{};
    Vector2 dNext = hasNext ? (points[(i + 1) % n].xy() - p).normalized() : Vector2{};
    Vector2 dir = (dPrev + dNext).normalized();
    // Where the path doubles back the two directions cancel out, so the next segment's is used.
    if (dir.sqrMagnitude() < 1e-6f) dir = hasNext ? dNext : dPrev;
    Vector2 perp{-dir.y, dir.x};
    // Keep the ribbon's width through corners, within reason.
    float miter = 1.0f;
    if (hasPrev && hasNext) {
      Vector2 segPerp{-dNext.y, dNext.x};
      // Cosine of half the turn. A 90 degree corner gives 0.707 and a miter of 1.414, which keeps
      // both segments `width` wide. At 0.25 and below the stretch is held at 4, so sharp corners
      // do not grow long spikes.
      float cosHalf = Vector2::Dot(perp, segPerp);
      miter = cosHalf > 0.25f ? 1.0f / cosHalf : 4.0f;
    }
    Vector2 off = perp * (hw * miter);
    left.push_back(b.Vertex({p.x + off.x, p.y + off.y, points[i].z}));
    right.push_back(b.Vertex({p.x - off.x, p.y - off.y, points[i].z}));
  }
  // A closed strip has one more segment, the one for which j wraps to 0.
  size_t segs = closed ? n : n - 1;
  for (size_t i = 0; i < segs; ++i) {
    size_t j = (i + 1) % n;
    b.Quad(left[i], left[j], right[j], right[i], {0, 0, -1});
  }
  return b.Done();
}

std::shared_ptr<Mesh> MeshBuilder::Cylinder(float height, float radius, int segments, Color c) {
  float h = height * 0.5f;
  // Pole, rim, rim, pole: a fan, a band of quads and a fan. With 12 segments that is 26 vertices
  // and 48 triangles.
  return Revolve("Cylinder", {{-h, 0}, {-h, radius}, {h, radius}, {h, 0}}, segments, c, 0, 0);
}

std::shared_ptr<Mesh> MeshBuilder::Capsule(float height, float radius, int segments, Color c) {
  // Half the straight part between the caps: height 2 and radius 0.5 give 0.5. A height below
  // twice the radius gives 0, and the result is a sphere taller than `height`.
  float half = std::max(0.0f, height * 0.5f - radius);
  int bands = std::max(2, segments / 4);
  std::vector<Vector2> profile;
  for (int i = 0; i <= bands; ++i) {  // bottom cap, pole first
    float a = -Mathf::PI * 0.5f + Mathf::PI * 0.5f * static_cast<float>(i) / static_cast<float>(bands);
    profile.push_back({-half + radius * std::sin(a), radius * std::cos(a)});
  }
  // This cap starts with its own equator ring, so the band between the two equators becomes the
  // straight side.
  for (int i = 0; i <= bands; ++i) {  // top cap, equator first
    float a = Mathf::PI * 0.5f * static_cast<float>(i) / static_cast<float>(bands);
    profile.push_back({half + radius * std::sin(a), radius * std::cos(a)});
  }
  // y is the radius here. The computed cosine can miss zero by a rounding error; an exact zero
  // makes Revolve see a pole whatever the radius.
  profile.front().y = 0;
  profile.back().y = 0;
  return Revolve("Capsule", profile, segments, c, 0, 0);
}

std::shared_ptr<Mesh> MeshBuilder::Sphere(float radius, int segments, Color c) {
  // Pole to pole is half a turn, so half as many bands give the same angle step as the segments:
  // 12 segments make 6 bands of 30 degrees.
  int bands = std::max(3, segments / 2);
  std::vector<Vector2> profile;
  for (int i = 0; i <= bands; ++i) {
    float a = -Mathf::PI * 0.5f + Mathf::PI * static_cast<float>(i) / static_cast<float>(bands);
    profile.push_back({radius * std::sin(a), radius * std::cos(a)});
  }
  profile.front().y = 0;
  profile.back().y = 0;
  return Revolve("Sphere", profile, segments, c, 0, 0);
}

std::shared_ptr<Mesh> MeshBuilder::Cone(float height, float radius, int segments, Color c) {
  float h = height * 0.5f;
  return Revolve("Cone", {{-h, 0}, {-h, radius}, {h, 0}}, segments, c, 0, 0);
}

std::shared_ptr<Mesh> MeshBuilder::Hemisphere(float radius, int segments, Color c) {
  int bands = std::max(2, segments / 4);
  // The first point is the centre of the base and the next, from i = 0, its rim, so the first band
  // is the flat base. That base lies at y = 0, hence the reference height given to Revolve must be
  // above it: from 0 the outward direction would be sideways and could not settle the base's
  // winding.
  std::vector<Vector2> profile{{0, 0}};
  for (int i = 0; i <= bands; ++i) {
    float a = Mathf::PI * 0.5f * static_cast<float>(i) / static_cast<float>(bands);
    profile.push_back({radius * std::sin(a), radius * std::cos(a)});
  }
  profile.back().y = 0;
  // The base faces down: the axis band is the lower half of the dome's height.
  return Revolve("Hemisphere", profile, segments, c, radius * 0.5f, radius * 0.5f);
}

std::shared_ptr<Mesh> MeshBuilder::Torus(float radius, float tube, int segments, int sides, Color c) {
  Builder b("Torus", c);
  segments = std::max(3, segments);
  sides = std::max(3, sides);
  std::vector<int32_t> ids;
  std::vector<Vector3> centres;
  for (int s = 0; s < segments; ++s) {
    float a = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
    Vector3 dir{std::cos(a), 0, std::sin(a)};
    centres.push_back(dir * radius);
    for (int k = 0; k < sides; ++k) {
      float t = 2.0f * Mathf::PI * static_cast<float>(k) / static_cast<float>(sides);
      // `tube` acts as the radius of the cross-section: radius 2 and tube 0.5 make a ring reaching
      // from 1.5 to 2.5 from the axis.
      ids.push_back(b.Vertex(dir * (radius + tube * std::cos(t)) + Vector3{0, tube * std::sin(t), 0}));
    }
  }
  // Both indices wrap, so the last segment and the last side join the first ones without duplicate
  // vertices.
  auto at = [&](int s, int k) { return ids[static_cast<size_t>((s % segments) * sides + (k % sides))]; };
  for (int s = 0; s < segments; ++s)
    for (int k = 0; k < sides; ++k) {
      int32_t a = at(s, k), bb = at(s + 1, k), cc = at(s + 1, k + 1), d = at(s, k + 1);
      Vector3 mid = (b.mesh->vertices[static_cast<size_t>(a)] + b.mesh->vertices[static_cast<size_t>(cc)]) * 0.5f;
      // Outward is measured from the tube's own centre line. The inner half of the ring faces the
      // y axis, so a reference at the origin would turn it inside out.
      Vector3 centre = (centres[static_cast<size_t>(s)] + centres[static_cast<size_t>((s + 1) % segments)]) * 0.5f;
      b.Quad(a, bb, cc, d, mid - centre);
    }
  return b.Done();
}

std::shared_ptr<Mesh> MeshBuilder::Diamond(float radius, float height, int sides, Color c) {
  // The widest ring sits above the middle: height 2 puts it at y = 0.36, with 1.36 below it and
  // 0.64 above.
  float girdle = height * 0.18f;
  return Revolve("Diamond", {{-height * 0.5f, 0}, {girdle, radius}, {height * 0.5f, 0}}, sides, c, 0, 0);
}

std::shared_ptr<Mesh> MeshBuilder::Tube(float radius, int segments, int rings, Color c) {
  Builder b("Tube", c);
  if (segments < 3) segments = 3;
  if (rings < 1) rings = 1;
  // `rings` counts bands, so there is one more circle than that: 8 bands need 9 circles, 0.125
  // apart in z. The ends stay open.
  std::vector<std::vector<int32_t>> ring(static_cast<size_t>(rings) + 1);
  for (int r = 0; r <= rings; ++r)
    for (int s = 0; s < segments; ++s) {
      float a = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
      ring[static_cast<size_t>(r)].push_back(
          b.Vertex({radius * std::cos(a), radius * std::sin(a), static_cast<float>(r) / static_cast<float>(rings)}));
    }
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      size_t s1 = static_cast<size_t>((s + 1) % segments), s0 = static_cast<size_t>(s);
      const auto& lo = ring[static_cast<size_t>(r)];
      const auto& hi = ring[static_cast<size_t>(r) + 1];
      // The middle of an edge with its z dropped points straight away from the z axis.
      Vector3 mid =
          (b.mesh->vertices[static_cast<size_t>(lo[s0])] + b.mesh->vertices[static_cast<size_t>(lo[s1])]) * 0.5f;
      b.Quad(lo[s0], lo[s1], hi[s1], hi[s0], {mid.x, mid.y, 0});
    }
  return b.Done();
}

}  // namespace qm
