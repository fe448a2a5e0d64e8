#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/GameIcon.h"
#include "app/Scenes.h"
#include "game/player/TouchCatcher.h"
#include "game/progress/SavedSettings.h"
#include "game/records/RunRecord.h"
#include "platform/app/Engine.h"
#include "platform/app/InputScript.h"
#include "platform/app/Window.h"
#include "platform/core/DataFile.h"
#include "platform/core/EngineLog.h"
#include "platform/core/Files.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/PngFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiSystem.h"

namespace {

// --write-icon: an SVG when the file's name ends in .svg, else a PNG of the size asked.
int WriteIcon(const qm::LaunchOptions& options) {
  std::string error;
  const std::string& to = options.writeIcon;
  if (to.size() > 4 && to.compare(to.size() - 4, 4, ".svg") == 0) {
    if (!qm::Files::WriteWhole(to, qm::GameIconSvg(), 0644, error)) {
      std::fprintf(stderr, "quillmere: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  auto icon = qm::PaintGameIcon(options.iconSize);
  if (!qm::WritePng(to, icon->width(), icon->height(), icon->pixels(), error)) {
    std::fprintf(stderr, "quillmere: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// The fresh data folder a replay plays in, gone when the game ends: a
// replay never touches the player's own save.
class ReplayFolder {
 public:
  ~ReplayFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

// --replay: the record must be whole and of this version, and plays in a
// folder of its own where the consent is already given.
int PrepareReplay(qm::LaunchOptions& options, ReplayFolder& folder) {
  const std::string& file = options.replayFile;
  if (!options.dataDir.empty()) {
    std::fprintf(stderr, "quillmere: --replay plays in a data folder of its own; leave out --data-dir\n");
    return 2;
  }
  std::string why;
  auto record = qm::RunRecord::Load(file, why, /*moveAsideIfDamaged=*/false);
  if (!record) {
    std::fprintf(stderr, "quillmere: cannot replay %s: %s\n", file.c_str(),
                 why.empty() ? "there is no such file" : why.c_str());
    return 2;
  }
  if (record->gameVersion != QM_VERSION) {
    std::fprintf(stderr,
                 "quillmere: cannot replay %s: it was recorded by version %s and this is %s; a record "
                 "replays only on the version that made it\n",
                 file.c_str(), record->gameVersion.c_str(), QM_VERSION);
    return 2;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/quillmere-replay-XXXXXX";
  if (!mkdtemp(tmpl.data())) {
    std::fprintf(stderr, "quillmere: cannot make a folder to replay in: %s\n", std::strerror(errno));
    return 1;
  }
  folder.path = tmpl;
  {
    qm::PreferenceStore store(tmpl + "/" + qm::PreferenceStore::kFileName);
    store.SetInt(qm::SavedSettings::Keys::GDPRAccept, 1);
    if (!store.Save()) return 1;
  }
  options.dataDir = tmpl;
  return 0;
}

// The input script's player, tapping and dragging the scene's own widgets.
void InstallScriptPlayer(qm::Engine& engine, std::vector<qm::ScriptEvent> events) {
  qm::Scene& scene = engine.scene();
  auto& player = scene.AddSystemFirst<qm::InputScriptPlayer>(std::move(events));
  // A line that cannot be played stops the game: a bad input, like a malformed script.
  engine.AtExit([&engine, &player] {
    if (player.failed()) engine.SetExitCode(2);
  });
  player.tap = [s = &scene](const std::string& name, std::string& why) {
    qm::UiSystem* ui = qm::UiSystem::Find(*s);
    return ui && ui->TapButton(name, why);
  };
  player.locate = [s = &scene](const std::string& name, qm::Vector2& centre, std::string& why) {
    qm::RectTransform* found = nullptr;
    s->ForEachObject([&](qm::SceneObject& o) {
      if (!found && o.name == name && o.activeInHierarchy()) found = o.GetComponent<qm::RectTransform>();
    });
    if (!found) {
      why = "the widget '" + name + "' is not on screen";
      return false;
    }
    centre = found->worldCenter().xy();
    return true;
  };
}

}  // namespace

int main(int argc, char** argv) {
  qm::LaunchOptions options;
  std::string error;
  bool parsed = qm::ParseCommandLine(argc, argv, options, error);
  if (parsed && !qm::SceneExists(options.scene)) {
    error = "--scene needs one of " + qm::SceneNames() + ", not '" + options.scene + "'";
    parsed = false;
  }
  if (!parsed) {
    std::fprintf(stderr, "quillmere: %s\n%s", error.c_str(), qm::UsageText().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(qm::UsageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(qm::VersionText(), stdout);
    return 0;
  }
  if (!options.writeIcon.empty()) return WriteIcon(options);
  ReplayFolder replayFolder;
  if (!options.replayFile.empty())
    if (const int code = PrepareReplay(options, replayFolder)) return code;
  // Listing the buttons builds the scene and draws nothing: no window needed.
  if (options.listButtons) options.headless = true;
  try {
    qm::Engine engine(options);
    if (!engine.ok()) {
      std::fprintf(stderr, "quillmere: %s\n", engine.error().c_str());
      return engine.windowFailed() ? 3 : 1;  // 3 lets ./run.sh fall back to the headless demo
    }
    // The builder wires the whole scene first; Awake and OnEnable then run
    // for all of it in execution order, with every editor-set value in place.
    engine.scene().BeginLoad();
    std::optional<std::vector<qm::ScriptEvent>> script;
    if (!options.inputFile.empty()) {
      script = qm::InputScript::Load(options.inputFile, error);
      if (!script) {
        std::fprintf(stderr, "quillmere: %s\n", error.c_str());
        return 2;
      }
    }
    if (!qm::BuildScene(engine, error)) {
      std::fprintf(stderr, "quillmere: %s\n", error.c_str());
      return 1;
    }
    qm::Scene& scene = engine.scene();
    if (script) {
      // Every button a script taps must exist, shown or hidden, before anything runs.
      std::vector<std::string> known;
      scene.ForEachObject([&known](qm::SceneObject& o) {
        if (o.GetComponent<qm::Button>()) known.push_back(o.name);
      });
      std::vector<std::string> widgets;
      scene.ForEachObject([&widgets](qm::SceneObject& o) {
        if (o.GetComponent<qm::RectTransform>()) widgets.push_back(o.name);
      });
      std::string unknown = qm::InputScript::CheckButtonNames(*script, known);
      if (unknown.empty()) unknown = qm::InputScript::CheckDragNames(*script, widgets);
      if (!unknown.empty()) {
        std::fprintf(stderr, "quillmere: %s: %s\n", options.inputFile.c_str(), unknown.c_str());
        return 2;
      }
      InstallScriptPlayer(engine, std::move(*script));
    }
    if (!options.recordFile.empty()) {
      auto& recorder = scene.AddSystem<qm::InputRecorder>(options.recordFile);
      if (!recorder.ok()) {
        std::fprintf(stderr, "quillmere: cannot write '%s'\n", options.recordFile.c_str());
        return 2;
      }
      qm::Button::clickObserver = [&recorder](qm::Button& b) { recorder.RecordTap(b.gameObject().name); };
      engine.AtExit([&engine, &recorder] {
        std::string why;
        if (!recorder.Finish(why)) {
          qm::EngineLog::Error(why);
          engine.SetExitCode(1);
        }
      });
      if (auto* catcher = scene.FindComponent<qm::TouchCatcher>(true))
        recorder.heldSource = [catcher] { return catcher->MouseDown(); };
    }
    if (!engine.FinishOutputs()) {
      std::fprintf(stderr, "quillmere: %s\n", engine.error().c_str());
      return engine.windowFailed() ? 3 : 1;
    }
    // The window is touched only once its renderer is made.
    if (qm::Window* window = engine.window()) {
      auto icon = qm::PaintGameIcon(64);
      window->SetIcon(icon->width(), icon->height(), icon->pixels());
    }
    engine.scene().EndLoad();
    const int status = engine.Run();
    qm::Button::clickObserver = nullptr;
    return status;
  } catch (const qm::DataError& e) {
    std::fprintf(stderr, "quillmere: bad data: %s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillmere: %s\n", e.what());
    return 1;
  }
}
