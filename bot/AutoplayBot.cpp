#include "bot/AutoplayBot.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "game/flow/GameController.h"
#include "game/flow/GameStateManager.h"
#include "game/level/DiamondPool.h"
#include "game/level/Level.h"
#include "game/level/LevelBlock.h"
#include "game/player/PlayerController2D.h"
#include "game/progress/SavedSettings.h"
#include "platform/app/Engine.h"
#include "platform/core/Application.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Body2D.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/DistanceJoint2D.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiSystem.h"

namespace qm {

namespace {
// What fits on screen around the body, with the look-ahead a player has.
constexpr float kViewBehind = 15.0f;
constexpr float kViewAhead = 45.0f;
// A screen is read before it is left.
constexpr float kMenuPause = 1.0f;
constexpr float kMenuGiveUp = 8.0f;
constexpr int32_t kEscape = 27;  // SDLK_ESCAPE
// Fixed steps a plan stands at most.
constexpr int kReplanEvery = 5;
// Shapes on screen the bot makes room for once.
constexpr size_t kShapesRoom = 256;
// Seconds hanging still at the top of the rope before the bot lets go.
constexpr float kLongestHang = 0.5f;
}  // namespace

AutoplayBot& AutoplayBot::Install(Engine& engine, GameController& game, PlayerController2D& player, float waterY) {
  // First among the systems, so the screens see this frame's press.
  AutoplayBot& bot = engine.scene().AddSystemFirst<AutoplayBot>();
  bot.game = &game;
  bot.player = &player;
  bot.waterY = waterY;
  if (const char* n = std::getenv("QM_AUTOPLAY_RUNS")) bot.stopAfterRuns = std::max(0, std::atoi(n));
  bot._trace = std::getenv("QM_AUTOPLAY_TRACE") != nullptr;
  // The planner's threads: QM_AUTOPLAY_THREADS, else two where the machine
  // has them. Two is what pays: a quarter less wall time than one for a
  // fifth more CPU; more threads buy little time for much CPU (measured
  // over six bot runs: 3 threads 1.27x the CPU, 12 threads 1.7x).
  {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    int n = static_cast<int>(std::min(2u, cores));
    if (const char* t = std::getenv("QM_AUTOPLAY_THREADS")) n = std::atoi(t);
    bot._pilot.threads = std::clamp(n, 1, 64);
  }
  if (const char* r = std::getenv("QM_AUTOPLAY_RHYTHM")) {
    float h = 0, l = 0;
    if (std::sscanf(r, "%f,%f", &h, &l) == 2 && h > 0 && l > 0 && h <= 60 && l <= 60) {
      bot.rhythmHold = h;
      bot.rhythmRelease = l;
    } else {
      EngineLog::Error(Str("QM_AUTOPLAY_RHYTHM needs HOLD,RELEASE in seconds (0 to 60), not '", r, "'"));
    }
  }
  if (const char* m = std::getenv("QM_AUTOPLAY_MISSION")) {
    const std::string mode = m;
    if (mode == "easy") bot.missionButton = "EasyMissionButton";
    if (mode == "medium") bot.missionButton = "MediumMissionButton";
    if (mode == "hard") bot.missionButton = "HardMissionButton";
    if (mode == "all") bot.missionButton = "all";
  }
  engine.AddSummary([&bot] {
    nlohmann::json j;
    nlohmann::json runs = nlohmann::json::array();
    for (const RunRecord& r : bot.runs())
      runs.push_back(
          {{"distance_m", r.metres}, {"ended", r.ended}, {"block", r.lastBlock ? *r.lastBlock : std::string()}});
    nlohmann::json samples = nlohmann::json::array();
    for (const Sample& s : bot.samples())
      samples.push_back({{"run", s.run},
                         {"objects", s.objects},
                         {"pooled_blocks", s.pooledBlocks},
                         {"diamonds_made", s.diamondsMade},
                         {"heap_bytes", s.heapBytes}});
    j["autoplay"] = {{"runs", runs}, {"blocks_met", bot.blocksMet()}, {"samples", samples}, {"report", bot.Report()}};
    return j.dump();
  });
  EngineLog::Info("Autoplay: the bot is playing");
  return bot;
}

void AutoplayBot::OnPumpEvents() {
  if (!game || !player) return;
  const bool playing = game->IsPlaying();
  if (playing && !_wasPlaying) OnRunStarted();
  // Kept while the run lasts: a finished mission resets the distance before
  // the run is seen to end.
  if (playing) _runMetres = game->DistanceTraveled() * game->distanceScale;
  if (!playing && _wasPlaying) OnRunEnded();
  _wasPlaying = playing;

  using State = GameStateManager::State;
  const State state = game->gameState ? game->gameState->UiState() : State::Main;
  // Missions: into the menu, onto the mission, and a hold starts it.
  if (!missionButton.empty() && (state == State::Main || state == State::DailyMissions)) {
    SetHeld(false);
    const float now = scene().time().unscaledTime();
    if (_menuSince < 0 || static_cast<int>(state) != _menuState) {
      _menuSince = now;
      _menuState = static_cast<int>(state);
      _nextTapAt = now + kMenuPause;
    }
    if (now >= _nextTapAt) {
      std::string why;
      UiSystem* ui = UiSystem::Find(game->scene());
      // "all": the three in turn, a refused one (done today) leading to the next.
      static const char* const kAll[] = {"EasyMissionButton", "MediumMissionButton", "HardMissionButton"};
      const std::string name = state == State::Main     ? std::string("MissionsButton")
                               : missionButton == "all" ? std::string(kAll[_missionCursor++ % 3])
                                                        : missionButton;
      if (ui && ui->TapButton(name, why) && _trace) std::fprintf(stderr, "bot taps %s\n", name.c_str());
      _nextTapAt = now + kMenuPause * 4;  // a refused mission is not tapped every moment
    }
    return;
  }
  const bool starting = state == State::StartMission;
  if (state != State::Main && state != State::Playing && !starting) {
    SetHeld(false);
    const float now = scene().time().unscaledTime();
    if (_menuSince < 0 || static_cast<int>(state) != _menuState) {
      _menuSince = now;
      _menuState = static_cast<int>(state);
      _nextTapAt = now + kMenuPause;
    }
    if (now - _menuSince >= kMenuGiveUp) {
      // No button led anywhere: the back key, as on a phone.
      Input::PressKey(kEscape);
      if (_trace) std::fprintf(stderr, "bot presses back\n");
      _menuSince = now;
    } else if (now >= _nextTapAt) {
      TapMenu();
      _nextTapAt = now + kMenuPause;
    }
    return;
  }
  _menuSince = -1;
  if (!playing) {
    // On the title screen a hold starts the run; let go first if the last
    // run ended with the finger down.
    SetHeld(!_held);
    return;
  }
  if (player->IsDead()) {
    SetHeld(false);
    return;
  }
  Fly();
}

// The finger goes down or up like the space bar: the held state, and a
// press the screens hand to the play area.
void AutoplayBot::SetHeld(bool on) {
  if (on == _held) return;
  _held = on;
  Input::SetScriptHeld(on);
  Vector2 centre{Screen::width() * 0.5f, Screen::height() * 0.5f};
  Input::Push({on ? PointerEvent::Type::Down : PointerEvent::Type::Up, PointerEvent::Source::Key, centre, -1});
}

bool AutoplayBot::TapMenu() {
  UiSystem* ui = UiSystem::Find(game->scene());
  if (!ui) return false;
  const bool consented = game->settings && game->settings->GdprAccept();
  std::string why;
  // Start after the button tapped last, so that a screen a tap did not
  // leave gets its other buttons tried.
  const size_t n = menuTaps.size();
  for (size_t k = 0; k < n; ++k) {
    const size_t i = (_menuCursor + k) % n;
    const std::string& name = menuTaps[i];
    if (name == "AcceptToggle" && consented) continue;
    if (ui->TapButton(name, why)) {
      _menuCursor = i + 1;
      if (_trace)
        std::fprintf(stderr, "bot taps %s on %s\n", name.c_str(),
                     std::string(GameStateManager::StateName(game->gameState->UiState())).c_str());
      return true;
    }
  }
  return false;
}

void AutoplayBot::Fly() {
  if (rhythmHold > 0) {
    // The run started with a press: that press is the first hold.
    const float t = std::fmod(scene().time().time() - _rhythmEpoch, rhythmHold + rhythmRelease);
    SetHeld(t < rhythmHold);
    return;
  }
  if (!_feelRead) {
    PilotFeel& f = _pilot.feel;
    f.step = scene().time().fixedDeltaTime();
    f.ropeXDist = player->ropeXDist;
    f.minRopeLength = player->minRopeLength;
    f.yankPower = player->yankPower;
    f.createJointAfterSeconds = player->createJointAfterSeconds;
    f.minSwingSeconds = player->minSwingSeconds;
    f.minSwingUntilX = player->startingX + player->minSwingUntilX;
    f.retractionRamp = player->retractionRamp;
    f.windResistanceForSpeed = player->windResistanceForSpeed;
    if (player->body) {
      f.mass = player->body->mass();
      f.angularDrag = player->body->angularDrag();
      if (auto* world = scene().GetSystem<PhysicsWorld2D>())
        f.gravity = world->gravity().y * player->body->gravityScale();
    }
    _feelRead = true;
  }
  const bool onRope = player->IsOnRope();
  if (onRope && !_wasOnRope) _ropeSince = scene().time().time();
  _wasOnRope = onRope;

  MeasureSpin();
  PilotView view;
  BuildView(view);
  view.secondsOnRope = onRope ? scene().time().time() - _ropeSince : 0;
  LearnFrom(view);
  // Planning is the costly part. A plan stands until the rope changes (it
  // bites, goes or flies), or until it is kReplanEvery fixed steps old; a
  // change of the finger it put a few steps ahead is made when it falls due,
  // without planning again.
  const int64_t step = scene().time().fixedStepCount();
  const int ropeState = view.onRope ? 2 : view.ropeOut ? 1 : 0;
  bool plan = _plannedAtStep < 0;
  if (!plan && step != _plannedAtStep) {
    if (ropeState != _plannedRopeState || step - _plannedAtStep >= kReplanEvery) {
      plan = true;
    } else if (_changeAtStep >= 0 && step >= _changeAtStep) {
      _plannedHeld = !_plannedHeld;
      _changeAtStep = -1;
    }
  }
  if (plan) {
    _plannedHeld = _pilot.Decide(view);
    _plannedAtStep = step;
    _plannedRopeState = ropeState;
    const int due = _pilot.lastDelay();
    _changeAtStep = due > _pilot.switchWithin ? step + due : -1;
  }
  // Hanging still at the top of a short rope, every plan puts letting go a
  // little later (from rest, every moment looks like the next): a player
  // lets go.
  const bool hanging =
      view.onRope && view.ropeLength <= player->minRopeLength + 0.05f && view.velocity.magnitude() < 1.0f;
  _hangingSince = hanging ? (_hangingSince < 0 ? scene().time().time() : _hangingSince) : -1.0f;
  if (hanging && scene().time().time() - _hangingSince > kLongestHang) {
    _plannedHeld = false;
    _plannedAtStep = step;
    _changeAtStep = -1;
    _hangingSince = -1.0f;
  }
  SetHeld(_plannedHeld);
  Remember(view);
  if (_trace)
    std::fprintf(stderr,
                 "bot t=%.2f p=(%.2f,%.2f) v=(%.2f,%.2f) rope=%d out=%d L=%.2f held=%d plan=%d score=%.1f tgt=%.1f "
                 "g=%zu h=%zu\n",
                 scene().time().time(), view.position.x, view.position.y, view.velocity.x, view.velocity.y, view.onRope,
                 view.ropeOut, view.ropeLength, _held, _pilot.lastDelay(), _pilot.lastScore(),
                 _pilot.lastTargetHeight(), view.ground.size(), view.hazards.size());
  if (_trace) {
    std::fprintf(stderr, "   up=(%.2f,%.2f) spin=%.2f", view.up.x, view.up.y, view.spin);
    for (const PilotBox& b : view.hazards)
      std::fprintf(stderr, " hz[%.1f,%.1f..%.1f,%.1f]", b.min.x, b.min.y, b.max.x, b.max.y);
    std::fprintf(stderr, "\n");
  }
  NoteBlocksPassed();
}

// Compares what the model foresaw for this step with what happened, and
// folds the difference into the feel: the rope's pull as the real joint
// gives it is more than a point on a circle.
void AutoplayBot::LearnFrom(const PilotView& view) {
  const double now = scene().time().fixedTime();
  const int steps = _havePrediction ? static_cast<int>(std::lround((now - _predictedAt) / _pilot.feel.step)) : 0;
  if (steps == 1) {
    SwingPilot::Sim s = _predicted;
    _pilot.Step(s, _predictedHeld, _predictedView);
    const Vector2 dv = view.velocity - s.v;
    const float rate = 0.05f;
    PilotFeel& f = _pilot.feel;
    if (_predicted.onRope && view.onRope && s.onRope) {
      Vector2 d = view.position - view.hook;
      float len = d.magnitude();
      if (len > 1e-3f) {
        Vector2 u = d / len, t{-u.y, u.x};
        if (s.attachedFor <= f.step * 1.5f) {
          f.biteRadialDv += rate * 4 * Vector2::Dot(dv, u);
          f.biteTangentDv += rate * 4 * Vector2::Dot(dv, t);
        } else {
          f.ropeRadialDv += rate * Vector2::Dot(dv, u);
          f.ropeTangentDv += rate * Vector2::Dot(dv, t);
        }
      }
    } else if (_predicted.onRope && !view.onRope && !s.onRope) {
      f.releaseDv += dv * (rate * 4);
    }
    if (_trace)
      std::fprintf(stderr,
                   "err dp=(%.3f,%.3f) dv=(%.3f,%.3f) rope=%d | r=%.2f t=%.2f br=%.2f bt=%.2f rel=(%.2f,%.2f)\n",
                   view.position.x - s.p.x, view.position.y - s.p.y, dv.x, dv.y, view.onRope, f.ropeRadialDv,
                   f.ropeTangentDv, f.biteRadialDv, f.biteTangentDv, f.releaseDv.x, f.releaseDv.y);
  }
}

void AutoplayBot::Remember(const PilotView& view) {
  _predicted = SwingPilot::FromView(view);
  _predictedHeld = _held;
  _predictedView = view;
  _predictedAt = scene().time().fixedTime();
  _havePrediction = true;
}

// The body turns with the figure: its rate is read from the turn it made
// over the fixed steps since the last reading.
void AutoplayBot::MeasureSpin() {
  if (!player->body) return;
  const int64_t step = scene().time().fixedStepCount();
  if (step == _lastAngleStep) return;
  const float angle = player->body->rotation();
  if (_lastAngleStep >= 0 && step > _lastAngleStep)
    _spin = Mathf::DeltaAngle(_lastAngle, angle) * Mathf::Deg2Rad /
            (static_cast<float>(step - _lastAngleStep) * scene().time().fixedDeltaTime());
  _lastAngle = angle;
  _lastAngleStep = step;
}

void AutoplayBot::BuildView(PilotView& v) {
  v.position = player->body ? player->body->worldCenterOfMass() : player->VisualCentre().xy();
  v.velocity = player->body ? player->body->velocity() : Vector2{};
  if (player->body) {
    const float a = player->body->rotation() * Mathf::Deg2Rad;
    v.up = {-std::sin(a), std::cos(a)};
    v.spin = _spin;
  }
  // From the centre of mass, in the body's axes.
  const Vector2 right{v.up.y, -v.up.x};
  const Vector2 origin = player->body ? player->body->position() : v.position;
  auto local = [&](Vector2 world) {
    return Vector2{Vector2::Dot(world - v.position, right), Vector2::Dot(world - v.position, v.up)};
  };
  const Vector2 com = local(origin) * -1.0f;  // the centre of mass from the origin
  if (player->body) {
    if (auto* box = player->body->gameObject().GetComponent<BoxCollider2D>()) {
      v.radius = box->size().x * 0.5f;
      v.halfSpan = std::max(0.0f, box->size().y * 0.5f - v.radius);
      v.shapeOffset = box->offset() - com;
    } else if (auto* shape = player->body->gameObject().GetComponent<Collider2D>()) {
      v.radius = shape->bounds().size().x * 0.5f;
    }
  }
  v.anchor = player->jointAnchor() - com;
  if (player->visualHookPoint) v.ropeOriginOffset = local(player->visualHookPoint->position().xy());
  v.onRope = player->IsOnRope();
  v.ropeOut = player->ropeTriggered() && !v.onRope;
  v.hook = player->hookedTo().xy();
  v.ropeLength = player->joint ? player->joint->distance() : 0.0f;
  v.held = _held;
  v.waterY = waterY;

  Level* level = game->currentLevel();
  if (!level) return;
  // Only what the camera shows counts: a shape is seen when its span along
  // x, at the body's height, falls on the screen, or fell on it earlier in
  // the run and is not yet far behind (a player remembers what was passed).
  Camera* cam = Camera::main(scene());
  const float screenW = static_cast<float>(Screen::width());
  if (cam) {
    // The screen's right edge at the body's height, as a place along x.
    const float a = cam->WorldToScreenPoint({v.position.x, v.position.y, 0}).x;
    const float b = cam->WorldToScreenPoint({v.position.x + 1.0f, v.position.y, 0}).x;
    if (b - a > 1e-3f) _shownTo = std::max(_shownTo, v.position.x + (screenW - a) / (b - a));
  }
  auto seen = [&](Vector2 lo, Vector2 hi) {
    if (!cam) return lo.x < v.position.x + kViewAhead && hi.x > v.position.x - kViewBehind;
    if (lo.x <= _shownTo && hi.x >= v.position.x - kViewBehind) return true;
    float y = Mathf::Clamp(v.position.y, lo.y, hi.y);
    float a = cam->WorldToScreenPoint({lo.x, y, 0}).x, b = cam->WorldToScreenPoint({hi.x, y, 0}).x;
    return std::max(a, b) >= 0 && std::min(a, b) <= screenW;
  };
  static const int ground = Layers::LayerIndex("Ground");
  std::vector<Collider2D*> colliders;
  for (LevelBlock* b : level->enabledBlocks()) {
    float x = b->transform().position().x;
    if (x > v.position.x + kViewAhead || x + b->xSize < v.position.x - kViewBehind) continue;
    colliders.clear();
    b->gameObject().GetComponentsInChildren(colliders);
    for (Collider2D* col : colliders) {
      if (col->isTrigger() || !col->enabled()) continue;
      Bounds2D box = col->bounds();
      if (!seen(box.min, box.max)) continue;
      if (col->gameObject().CompareTag("DeadlyTouch"))
        v.hazards.push_back({box.min, box.max});
      else if (col->gameObject().layer == ground)
        v.ground.push_back({box.min, box.max});
    }
  }
}

void AutoplayBot::NoteBlocksPassed() {
  Level* level = game->currentLevel();
  if (!level) return;
  const float x = player->VisualCentre().x;
  for (LevelBlock* b : level->enabledBlocks()) {
    if (b->transform().position().x > x) continue;
    if (std::find(_seenThisRun.begin(), _seenThisRun.end(), b) != _seenThisRun.end()) continue;
    _seenThisRun.push_back(b);
    _blocksMet[b->gameObject().name] += 1;
  }
}

void AutoplayBot::OnRunStarted() {
  _seenThisRun.clear();
  _shownTo = -1e30f;
  _plannedAtStep = -1;
  // Room for every record up front (a soak says how many runs it plays).
  if (_runs.capacity() == 0) {
    const size_t room = stopAfterRuns > 0 ? static_cast<size_t>(stopAfterRuns) + 1 : 4096;
    _runs.reserve(room);
    _samples.reserve(room);
    _seenThisRun.reserve(1024);
    // The bot's own vectors at their full size from the start, so that what
    // grows between runs is the game's.
    _pilot.Reserve(kShapesRoom);
    _predictedView.ground.reserve(kShapesRoom);
    _predictedView.hazards.reserve(kShapesRoom);
  }
  _rhythmEpoch = scene().time().time();
  Sample s = TakeSample();
  s.run = static_cast<int>(_runs.size());
  _samples.push_back(s);
}

void AutoplayBot::OnRunEnded() {
  NoteBlocksPassed();
  RunRecord r;
  r.metres = _runMetres;
  r.seconds = scene().time().time() - _rhythmEpoch;
  const float x = player->VisualCentre().x;
  if (game->HasCrossedFinishLine())
    r.ended = "Finished";
  else if (player->VisualCentre().y < waterY)
    r.ended = "Drowned";
  else
    r.ended = "Electrocuted";
  if (Level* level = game->currentLevel())
    for (LevelBlock* b : level->enabledBlocks()) {
      float bx = b->transform().position().x;
      if (x >= bx && x < bx + b->xSize) r.lastBlock = &*_blockNames.insert(b->gameObject().name).first;
    }
  _runs.push_back(r);
  _seenThisRun.clear();
  if (stopAfterRuns > 0 && static_cast<int>(_runs.size()) >= stopAfterRuns) {
    EngineLog::Info("soak: " + Report().dump());
    Application::Quit();
  }
}

nlohmann::json AutoplayBot::Report() const {
  nlohmann::json r;
  std::vector<float> d, speeds;
  std::map<std::string, int> ends;
  double sum = 0, seconds = 0;
  for (const RunRecord& run : _runs) {
    d.push_back(run.metres);
    sum += run.metres;
    seconds += run.seconds;
    if (run.seconds > 0) speeds.push_back(run.metres / run.seconds);
    ends[run.ended] += 1;
  }
  std::sort(speeds.begin(), speeds.end());
  std::sort(d.begin(), d.end());
  auto pct = [&](double q) { return d.empty() ? 0.0f : d[static_cast<size_t>(q * static_cast<double>(d.size() - 1))]; };
  r["runs"] = _runs.size();
  r["distance_m"] = {{"p10", pct(0.1)},
                     {"p25", pct(0.25)},
                     {"median", pct(0.5)},
                     {"p75", pct(0.75)},
                     {"p90", pct(0.9)},
                     {"max", pct(1.0)},
                     {"mean", d.empty() ? 0.0 : sum / d.size()}};
  // The pace: metres a second of play, over every run together and run by run.
  r["speed_mps"] = {{"overall", seconds > 0 ? sum / seconds : 0.0},
                    {"median", speeds.empty() ? 0.0f : speeds[speeds.size() / 2]}};
  r["ended"] = ends;
  nlohmann::json each = nlohmann::json::array();
  for (const RunRecord& run : _runs) each.push_back({{"metres", run.metres}, {"seconds", run.seconds}});
  r["runs_detail"] = each;
  r["decisions"] = _pilot.decisions();
  r["steps_imagined"] = _pilot.stepsImagined();
  // Once warm (a tenth of the runs, at most 50), nothing should grow.
  const size_t warm = std::min<size_t>(50, _samples.size() / 10);
  if (_samples.size() > warm + 1) {
    auto span = [&](auto field) {
      size_t lo = SIZE_MAX, hi = 0;
      for (size_t i = warm; i < _samples.size(); ++i) {
        lo = std::min(lo, field(_samples[i]));
        hi = std::max(hi, field(_samples[i]));
      }
      return nlohmann::json{{"min", lo}, {"max", hi}};
    };
    r["after_warm_run"] = warm;
    r["objects"] = span([](const Sample& s) { return s.objects; });
    r["pooled_blocks"] = span([](const Sample& s) { return s.pooledBlocks; });
    r["diamonds_made"] = span([](const Sample& s) { return s.diamondsMade; });
    r["heap_bytes"] = span([](const Sample& s) { return s.heapBytes; });
    r["heap_first_last"] = {_samples[warm].heapBytes, _samples.back().heapBytes};
  }
  // A new run of blocks can want one more pooled block late in a session:
  // the heap is judged from the last time the pools or the objects grew.
  size_t full = 0;
  for (size_t i = 1; i < _samples.size(); ++i)
    if (_samples[i].objects > _samples[i - 1].objects || _samples[i].pooledBlocks > _samples[i - 1].pooledBlocks ||
        _samples[i].diamondsMade > _samples[i - 1].diamondsMade)
      full = i;
  if (_samples.size() > full + 1) {
    const Sample &a = _samples[full], &b = _samples.back();
    const double runs = static_cast<double>(b.run - a.run);
    r["pools_full_run"] = a.run;
    r["heap_since_pools_full"] = {
        {"first", a.heapBytes},
        {"last", b.heapBytes},
        {"bytes_per_run",
         runs > 0 ? (static_cast<double>(b.heapBytes) - static_cast<double>(a.heapBytes)) / runs : 0.0}};
  }
  // Caches filled by rare cases warm up for a few dozen runs more; the
  // second half of a session shows the steady state.
  if (_samples.size() >= 4) {
    const Sample &a = _samples[_samples.size() / 2], &b = _samples.back();
    const double runs = static_cast<double>(b.run - a.run);
    r["heap_second_half"] = {
        {"from_run", a.run},
        {"first", a.heapBytes},
        {"last", b.heapBytes},
        {"bytes_per_run",
         runs > 0 ? (static_cast<double>(b.heapBytes) - static_cast<double>(a.heapBytes)) / runs : 0.0}};
  }
  return r;
}

AutoplayBot::Sample AutoplayBot::TakeSample() const {
  Sample s;
  s.objects = game->scene().objectCount();
  for (Level* l : {game->defsMainGame, game->defsMissionEasy, game->defsMissionMedium, game->defsMissionHard}) {
    if (!l) continue;
    for (auto& p : l->instancePools) s.pooledBlocks += p.size();
    for (auto& p : l->instanceSpacePools) s.pooledBlocks += p.size();
    for (auto& p : l->instanceBgPools) s.pooledBlocks += p.size();
    if (l->diamondSpawner) s.diamondsMade = l->diamondSpawner->madeCount();
  }
  s.heapBytes = mallinfo2().uordblks;
  return s;
}

}  // namespace qm
