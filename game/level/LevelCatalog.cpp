/*
 * Turns the levels data and the block data it names into one catalog, refusing bad values at the
 * node where they stand so that the course generator can index its lists directly. Load and
 * FromTexts differ only in where block text comes from; both pass a reader to the shared Read,
 * which pulls in each block on first mention and hands it to ParseBlock. Within a level the order
 * of reading matters, because gaps and initial choices are checked against the block lists read
 * before them. Each document is checked for unread content only after its parsing is done.
 */
#include "game/level/LevelCatalog.h"

#include <cmath>

#include "platform/physics/Layers.h"

namespace qm {

namespace {

using Kind = BlockSpec::Kind;

// ReadKind and Article both use these words, so what the data may say and what the messages say
// stay the same.
const char* KindName(Kind k) {
  switch (k) {
    case Kind::Obstacle: return "obstacle";
    case Kind::Space: return "space";
    case Kind::Start: return "start";
    case Kind::Background: return "background";
  }
  return "?";
}

std::string Article(Kind k) { return std::string(k == Kind::Obstacle ? "an " : "a ") + KindName(k); }

// Matches the spelling exactly. A new kind has to be added to this list as well as to KindName.
// Nothing is returned after Fail, so the helpers here count on it not coming back.
Kind ReadKind(const DataNode& n) {
  std::string s = n.asString();
  for (Kind k : {Kind::Obstacle, Kind::Space, Kind::Start, Kind::Background})
    if (s == KindName(k)) return k;
  n.Fail("must be one of \"obstacle\", \"space\", \"start\", \"background\"");
}

Level::GateHeight ReadGate(const DataNode& n) {
  std::string s = n.asString();
  if (s == "High") return Level::GateHeight::High;
  if (s == "Mid") return Level::GateHeight::Mid;
  if (s == "Low") return Level::GateHeight::Low;
  if (s == "Open") return Level::GateHeight::Open;
  n.Fail("must be one of \"High\", \"Mid\", \"Low\", \"Open\"");
}

// The values also serve as indices into the catalog's four level slots, so they must stay within 0
// to 3.
constexpr Level::LevelMode kModes[] = {Level::LevelMode::MainMode, Level::LevelMode::EasyMission,
                                       Level::LevelMode::MediumMission, Level::LevelMode::HardMission};

// Block names are file stems: keep them to plain characters so a name can
// only ever mean a file in the blocks folder.
std::string ReadBlockName(const DataNode& n) {
  std::string s = n.asString();
  bool ok = !s.empty();
  // The name is pasted into a path, so dots and slashes are refused along with capitals: "gate_2"
  // passes, "Gate2" and "../gate" do not.
  for (char ch : s) ok = ok && ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-');
  if (!ok) n.Fail("a block name is lower-case letters, digits, '_' and '-'");
  return s;
}

// The last test leaves out the faces because Level's own inside test does: an offset of 3 in y
// with a half-extent of 3 would put the cursor line on a face, and nothing would ever be laid.
void ReadRegion(const DataNode& n, SpawnRegionSpec& out) {
  out.offset = n["offset"].asVector3();
  out.halfExtents = n["halfExtents"].asVector3();
  // The range tests here are written as negated conditions so that NaN, which fails every
  // comparison, is refused too.
  if (!(out.halfExtents.x > 0 && out.halfExtents.y > 0 && out.halfExtents.z > 0))
    n["halfExtents"].Fail("half-extents must all be > 0");
  if (!(out.halfExtents.x <= 10000 && out.halfExtents.y <= 10000 && out.halfExtents.z <= 10000 &&
        std::fabs(out.offset.x) <= 10000))
    n.Fail("offset and half-extents must be within 10000 units");
  // Blocks are placed along y = 0, z = 0: the box must hold that line strictly.
  if (!(std::fabs(out.offset.y) < out.halfExtents.y && std::fabs(out.offset.z) < out.halfExtents.z))
    n.Fail("the region must contain the line y = 0, z = 0 strictly inside its box");
}

// Every length and place in a block is bounded: no block is near these, and
// a size of 1e9 would otherwise build meshes without end.
constexpr float kMaxExtent = 1000.0f;

// The limit itself is allowed, so -1000 and 1000 pass on either axis.
Vector2 Point(const DataNode& n) {
  const Vector2 v = n.asVector2();
  if (!(std::fabs(v.x) <= kMaxExtent && std::fabs(v.y) <= kMaxExtent))
    n.Fail("a point must lie within " + std::to_string(static_cast<int>(kMaxExtent)) + " units of the block's origin");
  return v;
}

// Needs the block's kind because the solid default and the right to a perch depend on it.
BlockPart ReadPart(const DataNode& n, Kind kind) {
  BlockPart p;
  p.name = n.StringOr("name", "part");
  // Each has() adds 1, so a part with no shape gives 0, one with both a box and a circle gives 2,
  // and both are refused.
  int shapes = n.has("box") + n.has("polygon") + n.has("circle");
  if (shapes != 1) n.Fail("a part has exactly one of \"box\", \"polygon\", \"circle\"");
  if (n.has("box")) {
    DataNode b = n["box"];
    Vector2 from = Point(b["from"]), to = Point(b["to"]);
    if (!(from.x < to.x && from.y < to.y)) b.Fail("\"from\" must be below and left of \"to\"");
    p.shape = BlockPart::Shape::Box;
    // The corners run counter-clockwise from the lower left: (0, 0) to (2, 1) becomes (0, 0), (2,
    // 0), (2, 1), (0, 1).
    p.points = {{from.x, from.y}, {to.x, from.y}, {to.x, to.y}, {from.x, to.y}};
  } else if (n.has("polygon")) {
    DataNode poly = n["polygon"];
    if (!poly.isArray() || poly.size() < 3) poly.Fail("a polygon needs at least three points");
    poly.RequireSize(3, 64);
    p.shape = BlockPart::Shape::Polygon;
    poly.ForEach([&](const DataNode& pt, size_t) { p.points.push_back(Point(pt)); });
    // Sums the cross products of neighbouring points, which gives twice the signed area. The
    // triangle (0, 0), (2, 0), (0, 2) gives 4; points on one line give 0 and are refused. The sign
    // depends on the winding, and the absolute value accepts both.
    float area2 = 0;
    for (size_t i = 0; i < p.points.size(); ++i) {
      // The modulo joins the last point back to the first, so the outline need not repeat its
      // starting point.
      Vector2 a = p.points[i], b = p.points[(i + 1) % p.points.size()];
      area2 += a.x * b.y - b.x * a.y;
    }
    if (std::fabs(area2) < 1e-4f) poly.Fail("a polygon must enclose an area");
  } else {
    DataNode c = n["circle"];
    p.shape = BlockPart::Shape::Circle;
    p.centre = Point(c["centre"]);
    p.radius = c.Float("radius");
    if (!(p.radius > 0 && p.radius <= 100)) c["radius"].Fail("must be in (0, 100]");
  }
  // Backgrounds are scenery: nothing in them takes part in the simulation.
  p.collider = n.BoolOr("collider", kind != Kind::Background);
  // Can only be true here when the data asks for it, since the default for a background is false;
  // the key named in the message therefore exists.
  if (kind == Kind::Background && p.collider) n["collider"].Fail("background parts cannot be solid");
  std::string layer = n.StringOr("layer", "Default");
  p.layer = Layers::LayerIndex(layer);
  // A negative index means that no layer has this name.
  if (p.layer < 0) n["layer"].Fail("names no physics layer");
  p.tag = n.StringOr("tag", "Untagged");
  if (p.tag.empty()) n["tag"].Fail("a tag cannot be empty");
  p.colour = n.has("colour") ? n["colour"].asColor() : Color{0.5f, 0.5f, 0.5f, 1};
  p.z = n.FloatOr("z", 0);
  if (!(std::fabs(p.z) <= kMaxExtent)) n["z"].Fail("must be within 1000 of 0");
  p.depth = n.FloatOr("depth", 2);
  if (!(p.depth > 0 && p.depth <= 100)) n["depth"].Fail("must be in (0, 100]");
  p.perch = n.BoolOr("perch", false);
  // Only a true value is refused, so other kinds may still spell out false.
  if (p.perch && kind != Kind::Start) n["perch"].Fail("only the start block has a perch");
  return p;
}

}  // namespace

// The name comes from the reference that led here, not from the block's own data. The kind is read
// before the parts because each part is checked against it.
BlockSpec LevelCatalog::ParseBlock(const DataNode& root, const std::string& name) {
  BlockSpec b;
  b.name = name;
  b.file = root.file();
  b.kind = ReadKind(root["kind"]);
  b.xSize = root.Float("xSize");
  // Zero is refused because Level lays blocks until its cursor leaves the region, and a block
  // without width would never move it.
  if (!(b.xSize > 0 && b.xSize <= kMaxExtent)) root["xSize"].Fail("must be in (0, 1000] (the cursor advances by it)");
  DataNode parts = root["parts"];
  if (!parts.isArray()) parts.Fail("must be an array of parts");
  parts.RequireSize(1, 64);
  parts.ForEach([&](const DataNode& p, size_t) { b.parts.push_back(ReadPart(p, b.kind)); });
  // Diamonds may be left out or given as an empty list; either way the block simply has none.
  if (root.has("diamonds")) {
    DataNode d = root["diamonds"];
    if (b.kind == Kind::Background) d.Fail("background blocks hold no diamonds");
    if (!d.isArray()) d.Fail("must be an array of [x, y] points");
    d.RequireSize(0, 64);
    d.ForEach([&](const DataNode& pt, size_t) { b.diamonds.push_back(Point(pt)); });
  }
  return b;
}

// Holds the checks that span several blocks and levels, and leaves fetching a block to
// `readBlock`, which gets the referring node for its messages and returns a parsed spec.
template <class Reader>
std::shared_ptr<const LevelCatalog> LevelCatalog::Read(const DataNode& root, Reader&& readBlock) {
  auto cat = std::make_shared<LevelCatalog>();
  DataNode diamonds = root["diamonds"];
  cat->diamondPoolWarmCount = diamonds.IntIn("warmCount", 0, 10000);
  cat->diamondRadius = diamonds.Float("radius");
  if (!(cat->diamondRadius > 0)) diamonds["radius"].Fail("must be > 0");
  cat->diamondColour = diamonds["colour"].asColor();
  // Without this entry, or without its section, the catalog keeps the defaults of its pop
  // settings.
  if (diamonds.has("pop")) {
    DataNode pop = diamonds["pop"];
    pop.AllowOnly({"seconds", "scale", "sparkles"});
    cat->diamondPop.seconds = pop.FloatIn("seconds", 0.02f, 1);
    cat->diamondPop.scale = pop.FloatIn("scale", 1, 5);
    cat->diamondPop.sparkles = pop.IntIn("sparkles", 0, 100);
  }
  // The two regions are read once and belong to the catalog, not to a single level.
  ReadRegion(root["spawnRegion"], cat->spawnRegion);
  ReadRegion(root["bgSpawnRegion"], cat->bgSpawnRegion);

  // Reads a referenced block once and checks it is of the kind its use needs.
  auto use = [&](const DataNode& n, Kind want) -> std::string {
    std::string name = ReadBlockName(n);
    auto it = cat->_blocks.find(name);
    // Levels naming the same block share one spec, and its data is read only the first time.
    if (it == cat->_blocks.end()) it = cat->_blocks.emplace(name, readBlock(n, name)).first;
    // Checked on every use and not just on the first read, because a block already read as an
    // obstacle may be named again as a space: the message then says it "names an obstacle block
    // where a space block is needed".
    if (it->second.kind != want)
      n.Fail(std::string("names ") + Article(it->second.kind) + " block where " + Article(want) + " block is needed");
    return name;
  };

  DataNode levels = root["levels"];
  // Sized in advance because the loop fills the slots by mode value instead of appending.
  cat->_levels.resize(4);
  for (Level::LevelMode mode : kModes) {
    DataNode l = levels[ModeName(mode)];
    LevelSpec& s = cat->_levels[static_cast<size_t>(mode)];
    s.mode = mode;
    s.levelLength = l.IntIn("levelLength", 0, 1000000);
    // Level lays its run-out in any level whose length is at least 1, so a length here would end
    // the endless course.
    if (mode == Level::LevelMode::MainMode && s.levelLength != 0)
      l["levelLength"].Fail("the endless level has no length (0)");
    if (mode != Level::LevelMode::MainMode && s.levelLength <= 0)
      l["levelLength"].Fail("a mission needs a length > 0 metres");
    s.waterColour = l["waterColour"].asColor();
    s.startBlock = use(l["startBlock"], Kind::Start);
    s.startBgBlock = use(l["startBgBlock"], Kind::Background);

    DataNode spaces = l["spaceBlocks"];
    spaces.RequireSize(1, 64);
    spaces.ForEach([&](const DataNode& n, size_t) {
      s.spaceBlocks.push_back({use(n["block"], Kind::Space), n.IntIn("cacheWarmCount", 0, 64)});
    });
    // The run-out is index 7, which Level uses to pick a pool directly. An endless level never
    // reaches it and can do with a single space block.
    if (s.levelLength > 0 && s.spaceBlocks.size() < 8)
      spaces.Fail("a mission needs at least eight space blocks (the eighth is its run-out)");

    DataNode blocks = l["blocks"];
    if (!blocks.isArray() || blocks.size() == 0) blocks.Fail("a level needs at least one obstacle block");
    blocks.RequireSize(1, 256);
    blocks.ForEach([&](const DataNode& n, size_t) {
      LevelSpec::Obstacle o;
      o.block = use(n["block"], Kind::Obstacle);
      o.cacheWarmCount = n.IntIn("cacheWarmCount", 0, 64);
      // Obstacles may be listed in any order of threshold, as Level sorts them when it starts.
      o.activeAfterDistance = n.IntIn("activeAfterDistance", 0, 1000000);
      o.entryHeight = ReadGate(n["entryHeight"]);
      o.exitHeight = ReadGate(n["exitHeight"]);
      o.minDistBetweenSameBlocks = n.FloatIn("minDistBetweenSameBlocks", 0, 1000000);
      s.blocks.push_back(o);
    });

    DataNode rules = l["spaceRules"];
    if (!rules.isArray() || rules.size() == 0) rules.Fail("a level needs at least one space rule");
    rules.RequireSize(1, 256);
    // Taken once the space blocks are read, since the gaps and the initial choices below are
    // checked against it.
    const int spaceCount = static_cast<int>(s.spaceBlocks.size());
    rules.ForEach([&](const DataNode& n, size_t) {
      Level::SpaceRule r;
      auto gap = [&](const char* key) {
        // Gaps count from 1 and 0 means none, so with 8 space blocks 8 is the last valid value and
        // 9 is refused.
        int g = n.IntAtLeast(key, 0);
        if (g > spaceCount)
          n[key].Fail("a gap names space block " + std::to_string(g) + " but the level has " +
                      std::to_string(spaceCount));
        return g;
      };
      r.bigGap = gap("bigGap");
      r.midGap = gap("midGap");
      r.shortGap = gap("shortGap");
      r.activeAfterDistance = n.IntIn("activeAfterDistance", 0, 1000000);
      s.spaceRules.push_back(r);
    });

    DataNode bgs = l["bgBlocks"];
    bgs.RequireSize(0, 64);
    bgs.ForEach([&](const DataNode& n, size_t) {
      // A count of 0 is allowed: the pool then starts empty and Level makes instances as they are
      // needed.
      s.bgBlocks.push_back({use(n["block"], Kind::Background), n.IntIn("count", 0, 64)});
    });
    // Each background must differ from the two before it.
    if (s.bgBlocks.size() < 3) bgs.Fail("a level needs at least three background blocks");

    if (l.has("initialBlockChoices")) {
      DataNode init = l["initialBlockChoices"];
      init.RequireSize(0, 64);
      init.ForEach([&](const DataNode& n, size_t) {
        int v = n.asInt();
        // Entries from 0 up are obstacles in the order listed here; Level translates them after
        // its sort. With 5 obstacles, 4 passes and 5 is refused.
        if (v >= 0 && v >= static_cast<int>(s.blocks.size()))
          n.Fail("names obstacle " + std::to_string(v) + " but the level has " + std::to_string(s.blocks.size()));
        // Negative entries count space blocks from -1. With 8 of them, -8 means index 7 and
        // passes, while -9 would mean index 8 and is refused.
        if (v < 0 && -v - 1 >= spaceCount)
          n.Fail("names space block " + std::to_string(-v - 1) + " but the level has " + std::to_string(spaceCount));
        s.initialBlockChoices.push_back(v);
      });
    }
  }
  return cat;
}

std::shared_ptr<const LevelCatalog> LevelCatalog::Load(const std::string& levelsFile) {
  DataDocument doc = DataDocument::Load(levelsFile);
  std::vector<DataDocument> kept;
  auto cat = Read(doc.root(), [&](const DataNode& ref, const std::string& name) {
    // Covers only the opening of the file, so errors found while parsing the block pass through
    // with their own position.
    try {
      kept.push_back(DataDocument::Load("blocks/" + name + ".json"));
    } catch (const DataError& e) {
      // Depends on the exact wording of the rule in the error. Only a file that cannot be opened
      // gets the extra note on where it was named; other errors go on unchanged.
      if (e.path.empty() && e.rule == "cannot be opened")
        throw DataError(e.file, "", "cannot be opened (named at " + ref.file() + " " + ref.path() + ")");
      throw;
    }
    BlockSpec block = ParseBlock(kept.back().root(), name);
    kept.back().CheckAllRead();
    return block;
  });
  // Comes after Read because a key counts as read only once something has asked for it.
  doc.CheckAllRead();
  return cat;
}

// Builds the same catalog from texts in memory. The file names are made up to match the asset
// layout, so errors point to familiar places, and a block absent from the map is reported like a
// file that cannot be opened.
std::shared_ptr<const LevelCatalog> LevelCatalog::FromTexts(const std::string& levelsText,
                                                            const std::map<std::string, std::string>& blockTexts) {
  DataDocument doc = DataDocument::FromText(levelsText, "assets/levels.json");
  auto cat = Read(doc.root(), [&](const DataNode& ref, const std::string& name) {
    auto it = blockTexts.find(name);
    std::string file = "assets/blocks/" + name + ".json";
    if (it == blockTexts.end())
      throw DataError(file, "", "cannot be opened (named at " + ref.file() + " " + ref.path() + ")");
    DataDocument d = DataDocument::FromText(it->second, file);
    BlockSpec block = ParseBlock(d.root(), name);
    d.CheckAllRead();
    return block;
  });
  doc.CheckAllRead();
  return cat;
}

// at() throws for a mode outside the four slots instead of reading past them.
const LevelSpec& LevelCatalog::level(Level::LevelMode mode) const { return _levels.at(static_cast<size_t>(mode)); }

// Only blocks named by some level are held, as they enter through Read alone; any other name makes
// at() throw. The reference is valid as long as the catalog lives.
const BlockSpec& LevelCatalog::block(const std::string& name) const { return _blocks.at(name); }

}  // namespace qm
