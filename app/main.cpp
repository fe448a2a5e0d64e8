#include <cstdio>
#include <string>

#include "app/Scenes.h"
#include "platform/app/Engine.h"
#include "platform/core/DataFile.h"
#include "platform/core/EngineLog.h"

int main(int argc, char** argv) {
  qm::LaunchOptions options;
  std::string error;
  if (!qm::ParseCommandLine(argc, argv, options, error)) {
    std::fprintf(stderr, "quillmere: %s\n%s", error.c_str(), qm::UsageText().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(qm::UsageText().c_str(), stdout);
    return 0;
  }
  try {
    qm::Engine engine(options);
    if (!engine.ok()) {
      std::fprintf(stderr, "quillmere: %s\n", engine.error().c_str());
      return 1;
    }
    if (!qm::BuildScene(engine, error)) {
      std::fprintf(stderr, "quillmere: %s\n", error.c_str());
      return 1;
    }
    return engine.Run();
  } catch (const qm::DataError& e) {
    std::fprintf(stderr, "quillmere: bad data: %s\n", e.what());
    return 1;
  }
}
