// pelluvia-audio OUTDIR: composes the game's music and sound effects from fixed seeds and writes
// OUTDIR/BGM/<name>.ogg and OUTDIR/SE/<name>.ogg. The same program always writes the same bytes.
#include <cstdio>
#include <filesystem>
#include <string>

#include "Effects.h"
#include "Music.h"
#include "OggWriter.h"

namespace fs = std::filesystem;
using namespace pelluvia::audio;

namespace {

// A stable serial per file, so streams differ but runs do not.
int SerialOf(const std::string& name) {
  unsigned h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return static_cast<int>(h & 0x7fffffff);
}

bool Write(const fs::path& dir, const std::string& name, const Buffer& buffer, float quality) {
  const fs::path path = dir / (name + ".ogg");
  if (!WriteOgg(path.string(), buffer, quality, SerialOf(name))) {
    std::fprintf(stderr, "pelluvia-audio: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("%s  %.1f s\n", path.c_str(), static_cast<double>(buffer.frames()) / kSampleRate);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pelluvia-audio OUTDIR\n");
    return 2;
  }
  const fs::path out = argv[1];
  std::error_code ec;
  fs::create_directories(out / "BGM", ec);
  fs::create_directories(out / "SE", ec);
  bool ok = true;
  for (const TrackPlan& plan : MusicPlans()) ok = Write(out / "BGM", plan.name, ComposeTrack(plan), 0.25f) && ok;
  for (const Effect& effect : EffectList()) ok = Write(out / "SE", effect.name, effect.make(), 0.4f) && ok;
  return ok ? 0 : 1;
}
