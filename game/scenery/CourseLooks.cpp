/*
 * Reads the table of looks from a data node, refusing one that breaks its rules, and finds for a
 * distance the two looks to mix and their share. LookAt neither sorts nor checks: it walks the
 * list in order and relies on Load having kept the starts rising and the blends apart.
 */
#include "game/scenery/CourseLooks.h"

namespace qm {

namespace {

CourseLook::Ridge RidgeFrom(const DataNode& n) {
  const std::string s = n.asString();
  if (s == "hills") return CourseLook::Ridge::Hills;
  if (s == "mesas") return CourseLook::Ridge::Mesas;
  if (s == "spires") return CourseLook::Ridge::Spires;
  if (s == "city") return CourseLook::Ridge::City;
  n.Fail("ridge must be hills, mesas, spires or city");
}

}  // namespace

CourseLooks CourseLooks::Load(const DataNode& root) {
  root.AllowOnly({"blend", "looks"});
  CourseLooks out;
  out.blend = root.FloatIn("blend", 1, 1000);
  const DataNode list = root["looks"];
  list.RequireSize(1, 32);
  list.ForEach([&](const DataNode& n, size_t i) {
    n.AllowOnly({"name", "from", "skyTop", "skyHorizon", "fog", "rock", "backdrop", "roof", "water", "ridge",
                 "ridgeNear", "ridgeFar"});
    CourseLook l;
    l.name = n.String("name");
    l.from = n.FloatIn("from", 0, 1000000);
    if (i == 0 && l.from != 0) n["from"].Fail("the first look starts at 0");
    // With a blend of 40 and a look from 100, the next must start at 140 or later, so one blend is
    // over before another begins. The first look skips this test, as back() needs an entry.
    if (i > 0 && l.from < out.looks.back().from + out.blend)
      n["from"].Fail("looks start in order, at least a blend apart");
    l.skyTop = n["skyTop"].asColor();
    l.skyHorizon = n["skyHorizon"].asColor();
    const DataNode fog = n["fog"];
    fog.AllowOnly({"start", "end", "maximum"});
    l.fogStart = fog.FloatIn("start", 0, 1000);
    l.fogEnd = fog.FloatIn("end", 0, 1000);
    if (l.fogEnd <= l.fogStart) fog["end"].Fail("the fog ends after it starts");
    l.fogMaximum = fog.FloatIn("maximum", 0, 1);
    l.rock = n["rock"].asColor();
    l.backdrop = n["backdrop"].asColor();
    l.roof = n["roof"].asColor();
    l.water = n["water"].asColor();
    l.ridge = RidgeFrom(n["ridge"]);
    l.ridgeNear = n["ridgeNear"].asColor();
    l.ridgeFar = n["ridgeFar"].asColor();
    out.looks.push_back(l);
  });
  return out;
}

// The result points into looks, so it holds only while that list is unchanged; an empty list gives
// two nulls.
CourseLooks::At CourseLooks::LookAt(float metres) const {
  At at;
  if (looks.empty()) return at;
  size_t i = 0;
  while (i + 1 < looks.size() && metres >= looks[i + 1].from) ++i;
  at.a = at.b = &looks[i];
  // The blend ends where the next look starts.
  if (i + 1 < looks.size()) {
    // With blend 40 and the next look from 100, t is 0.25 at 70 metres; at 100 the loop has
    // already moved on.
    const float start = looks[i + 1].from - blend;
    if (metres > start) {
      at.b = &looks[i + 1];
      at.t = Mathf::Clamp01((metres - start) / blend);
    }
  }
  return at;
}

}  // namespace qm
