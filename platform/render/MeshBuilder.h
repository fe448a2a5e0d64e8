#pragma once
// Meshes built by code from simple shapes. Every shape is centred on the
// origin unless said otherwise, faces wind clockwise seen from outside
// (left-handed, y up), and carries one vertex colour.

#include <memory>

#include "platform/render/Mesh.h"

namespace qm {

class MeshBuilder {
 public:
  // An axis-aligned box of the given size.
  static std::shared_ptr<Mesh> Box(Vector3 size, Color c = Color::white());
  // The same box with every face cut into cells of at most `cell` units
  // (up to 64 a side), so that lights worked out per vertex pool on it.
  static std::shared_ptr<Mesh> TiledBox(Vector3 size, float cell, Color c = Color::white());
  // A capsule along y: total height (caps included) and radius.
  static std::shared_ptr<Mesh> Capsule(float height, float radius, int segments = 12, Color c = Color::white());
  // A prism: a convex or concave polygon in the xy plane extruded along z by depth.
  static std::shared_ptr<Mesh> Prism(const std::vector<Vector2>& outline, float depth, Color c = Color::white());
  // A flat rectangle in the xy plane facing -z (towards a camera looking down +z).
  static std::shared_ptr<Mesh> Quad(Vector2 size, Color c = Color::white());
  // A ribbon through the given points in the xy plane, of constant width,
  // facing -z. With `closed` the last point joins the first.
  static std::shared_ptr<Mesh> Strip(const std::vector<Vector3>& points, float width, Color c = Color::white(),
                                     bool closed = false);
  // A cylinder along y.
  static std::shared_ptr<Mesh> Cylinder(float height, float radius, int segments = 12, Color c = Color::white());
  // A sphere of latitude/longitude bands.
  static std::shared_ptr<Mesh> Sphere(float radius, int segments = 12, Color c = Color::white());
  // A unit-length tube along +z from z = 0 to z = 1 (for ropes: scale z to the length).
  static std::shared_ptr<Mesh> Tube(float radius, int segments = 6, int rings = 8, Color c = Color::white());
  // A cone along y: base of the given radius at -height/2, apex at +height/2.
  static std::shared_ptr<Mesh> Cone(float height, float radius, int segments = 12, Color c = Color::white());
  // A dome along y: a half sphere standing on its flat base at y = 0.
  static std::shared_ptr<Mesh> Hemisphere(float radius, int segments = 12, Color c = Color::white());
  // A ring around y: `radius` to the tube's centre line, `tube` its thickness.
  static std::shared_ptr<Mesh> Torus(float radius, float tube, int segments = 16, int sides = 8,
                                     Color c = Color::white());
  // A gem: a double cone along y.
  static std::shared_ptr<Mesh> Diamond(float radius, float height, int sides = 6, Color c = Color::white());
};

}  // namespace qm
