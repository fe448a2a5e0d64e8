/*
 * Turns outlines, circles and lines into Box2D fixtures on one body. Each ShapeBuilder method maps
 * its local points, counts input too small to be solid in skipped, and passes the rest to Add,
 * which creates the fixture and records its handle. ConvexHull and PolygonArea prepare polygons.
 * SetBodyMass then fits a body's mass data to a wanted mass, and DrawFixture draws the finished
 * fixtures as lines.
 */
#include <algorithm>
#include <vector>

#include "platform/core/EngineLog.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsInternal.h"

namespace qm {

namespace {
float Cross(Vector2 o, Vector2 a, Vector2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }
// The distance under which Box2D's own polygon code merges points; merging them here first keeps
// the corner count true.
constexpr float kWeld = 0.5f * b2_linearSlop;
// Box2D refuses slivers; anything thinner than this is not a solid shape.
constexpr float kMinArea = 1e-5f;
}  // namespace

// Writes the hull counter-clockwise to out, which needs room for n points, and returns its corner
// count, or 0 when the points are too few or lie on one line.
int ConvexHull(const Vector2* pts, int n, Vector2* out) {
  // Monotone chain on a sorted, welded copy; small n only (shape outlines).
  Vector2 buf[64];
  std::vector<Vector2> heap;
  Vector2* p = buf;
  if (n > 64) {
    heap.resize(static_cast<size_t>(n));
    p = heap.data();
  }
  int m = 0;
  for (int i = 0; i < n; ++i) {
    bool dup = false;
    // Compares with every point kept so far, not just the last, so the cost grows with the square
    // of n.
    for (int j = 0; j < m && !dup; ++j) dup = (pts[i] - p[j]).sqrMagnitude() < kWeld * kWeld;
    if (!dup) p[m++] = pts[i];
  }
  if (m < 3) return 0;
  std::sort(p, p + m, [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<Vector2> hullHeap;
  Vector2 hbuf[130];
  Vector2* h = hbuf;
  // Both chains together push at most 2 * m points, so the fixed buffer serves up to 65.
  if (2 * m > 130) {
    hullHeap.resize(static_cast<size_t>(2 * m));
    h = hullHeap.data();
  }
  int k = 0;
  // Lower chain, left to right. Popping on <= 0 also drops points on a straight edge: of (0,0),
  // (1,0), (2,0) the middle one goes.
  for (int i = 0; i < m; ++i) {
    while (k >= 2 && Cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  // Upper chain, back from right to left. The bound t keeps it from popping points of the finished
  // lower chain.
  for (int i = m - 2, t = k + 1; i >= 0; --i) {
    while (k >= t && Cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  --k;  // the last point repeats the first
  if (k < 3) return 0;
  std::copy(h, h + k, out);
  return k;
}

// Shoelace formula: a unit square gives 1 counter-clockwise and -1 clockwise, so the sign tells
// the winding.
float PolygonArea(const Vector2* pts, int n) {
  float a = 0;
  for (int i = 0; i < n; ++i) {
    Vector2 p = pts[i], q = pts[(i + 1) % n];
    a += p.x * q.y - q.x * p.y;
  }
  return 0.5f * a;
}

void ShapeBuilder::ConvexPolygon(const Vector2* localPts, int n) {
  // Scratch kept between calls: pooled blocks rebuild their shapes every
  // time they come back, and that should not touch the heap.
  static thread_local std::vector<Vector2> mapped, hull;
  mapped.resize(static_cast<size_t>(n));
  hull.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) mapped[static_cast<size_t>(i)] = map(localPts[i]);
  // Taking the hull makes the order and winding of the input irrelevant.
  int h = ConvexHull(mapped.data(), n, hull.data());
  if (h < 3 || PolygonArea(hull.data(), h) < kMinArea) {
    ++skipped;
    return;
  }
  // A hull with more corners than Box2D takes becomes a fan of pieces.
  int start = 0;
  while (start + 2 < h) {
    // Each piece is corner 0 plus up to seven others. Ten corners give 0 to 7, then 0, 7, 8, 9;
    // moving on by count - 1 makes neighbours share an edge.
    int count = std::min(b2_maxPolygonVertices - 1, h - start - 1);
    b2Vec2 v[b2_maxPolygonVertices];
    v[0] = ToB2(hull[0]);
    for (int i = 0; i < count; ++i) v[i + 1] = ToB2(hull[static_cast<size_t>(start + 1 + i)]);
    b2PolygonShape s;
    s.Set(v, count + 1);
    Add(s);
    start += count - 1;
  }
}

void ShapeBuilder::Circle(Vector2 localCentre, float localRadius) {
  float r = std::fabs(localRadius) * radiusScale();
  // The negated test also skips a NaN radius.
  if (!(r > b2_linearSlop * 0.5f)) {
    ++skipped;
    return;
  }
  b2CircleShape s;
  s.m_p = ToB2(map(localCentre));
  s.m_radius = r;
  Add(s);
}

void ShapeBuilder::Edge(Vector2 a, Vector2 b) {
  Vector2 p = map(a), q = map(b);
  if ((q - p).sqrMagnitude() <= b2_linearSlop * b2_linearSlop) {
    ++skipped;
    return;
  }
  b2EdgeShape s;
  s.SetTwoSided(ToB2(p), ToB2(q));
  Add(s);
}

// Box2D's chains are smooth across their joints (no bump where a rolling
// body meets the next segment) but one-sided: the line is two chains, one
// each way, so that it stops bodies from above and from below.
void ShapeBuilder::Chain(const Vector2* localPts, int n) {
  std::vector<b2Vec2> v;
  v.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    b2Vec2 p = ToB2(map(localPts[i]));
    // Measured from the last point kept, so a run of tiny steps collapses until it has moved more
    // than two slops; Box2D rejects chains with points too close together.
    if (v.empty() || b2DistanceSquared(p, v.back()) > 4 * b2_linearSlop * b2_linearSlop) v.push_back(p);
  }
  if (v.size() < 2) {
    ++skipped;
    return;
  }
  for (int pass = 0; pass < 2; ++pass) {
    // Ghost points carry the end segments straight on, so the ends act like flat ground: (0,0),
    // (1,0) puts one at (-1,0).
    b2Vec2 before = v[0] + (v[0] - v[1]);
    b2Vec2 after = v.back() + (v.back() - v[v.size() - 2]);
    b2ChainShape s;
    s.CreateChain(v.data(), static_cast<int32>(v.size()), before, after);
    Add(s);
    // Reversing the points flips the side the next chain blocks; its ghost points are worked out
    // afresh.
    std::reverse(v.begin(), v.end());
  }
}

void ShapeBuilder::Add(const b2Shape& s) {
  // CreateFixture clones the shape, so the callers may pass locals. The pointer left in def is
  // replaced on the next call.
  def.shape = &s;
  out->push_back(Handle(body->CreateFixture(&def)));
}

// Sets the total mass but keeps the centre of mass and the way the fixtures spread it.
void SetBodyMass(b2Body* body, float mass) {
  body->ResetMassData();
  b2MassData md;
  body->GetMassData(&md);
  float cc = b2Dot(md.center, md.center);
  // Box2D gives inertia about the body's origin; only the part about the centre scales with the
  // mass ratio. Mass 2, I 3 and cc 1 leave 1; at mass 4 the result is 1 * 2 + 4 * 1 = 6.
  float iCentre = md.I - md.mass * cc;
  if (md.mass > 0 && iCentre > 0) {
    md.I = iCentre * (mass / md.mass) + mass * cc;
  } else {
    // Without usable mass or inertia from the fixtures there is nothing to scale, so the body gets
    // a positive inertia about its origin and can still turn.
    md.center.SetZero();
    md.I = mass * 0.125f;
  }
  md.mass = mass;
  body->SetMassData(&md);
}

void DrawFixture(const b2Fixture& f, Color col, const std::function<void(Vector2, Vector2, Color)>& line) {
  // Shape vertices are in body space; the transform takes them to the world.
  const b2Transform& xf = f.GetBody()->GetTransform();
  const b2Shape* s = f.GetShape();
  switch (s->GetType()) {
    case b2Shape::e_polygon: {
      auto* p = static_cast<const b2PolygonShape*>(s);
      for (int i = 0; i < p->m_count; ++i)
        line(FromB2(b2Mul(xf, p->m_vertices[i])), FromB2(b2Mul(xf, p->m_vertices[(i + 1) % p->m_count])), col);
      break;
    }
    case b2Shape::e_circle: {
      auto* cs = static_cast<const b2CircleShape*>(s);
      b2Vec2 centre = b2Mul(xf, cs->m_p);
      constexpr int kSegments = 20;
      for (int i = 0; i < kSegments; ++i) {
        float a0 = 2 * Mathf::PI * static_cast<float>(i) / kSegments;
        float a1 = 2 * Mathf::PI * static_cast<float>(i + 1) / kSegments;
        line(FromB2(centre + cs->m_radius * b2Vec2(std::cos(a0), std::sin(a0))),
             FromB2(centre + cs->m_radius * b2Vec2(std::cos(a1), std::sin(a1))), col);
      }
      // A spoke shows the body's turn.
      line(FromB2(centre), FromB2(centre + cs->m_radius * b2Mul(xf.q, b2Vec2(1, 0))), col);
      break;
    }
    case b2Shape::e_edge: {
      auto* e = static_cast<const b2EdgeShape*>(s);
      line(FromB2(b2Mul(xf, e->m_vertex1)), FromB2(b2Mul(xf, e->m_vertex2)), col);
      break;
    }
    case b2Shape::e_chain: {
      auto* c = static_cast<const b2ChainShape*>(s);
      // Starts at 1 and does not wrap round, since a chain is an open line, unlike the polygon
      // above.
      for (int i = 1; i < c->m_count; ++i)
        line(FromB2(b2Mul(xf, c->m_vertices[i - 1])), FromB2(b2Mul(xf, c->m_vertices[i])), col);
      break;
    }
    default: break;
  }
}

}  // namespace qm
