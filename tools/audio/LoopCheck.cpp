// pelluvia-audio-loopcheck FILE...: decodes each looping track and fails when the jump from its
// last sample back to its first is larger than 99 % of the sample-to-sample steps inside it,
// which is what a click at the loop point would look like.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

bool Decode(const char* path, std::vector<std::vector<float>>& channels) {
  OggVorbis_File file;
  if (ov_fopen(path, &file) != 0) return false;
  const int count = ov_info(&file, -1)->channels;
  channels.assign(static_cast<size_t>(count), {});
  float** pcm = nullptr;
  int section = 0;
  long n = 0;
  while ((n = ov_read_float(&file, &pcm, 4096, &section)) > 0)
    for (int c = 0; c < count; ++c) channels[static_cast<size_t>(c)].insert(channels[static_cast<size_t>(c)].end(), pcm[c], pcm[c] + n);
  ov_clear(&file);
  return n == 0 && !channels.empty() && channels[0].size() > 2;
}

}  // namespace

int main(int argc, char** argv) {
  int failures = 0;
  for (int a = 1; a < argc; ++a) {
    std::vector<std::vector<float>> channels;
    if (!Decode(argv[a], channels)) {
      std::fprintf(stderr, "%s: cannot decode\n", argv[a]);
      ++failures;
      continue;
    }
    for (size_t c = 0; c < channels.size(); ++c) {
      const auto& x = channels[c];
      std::vector<float> steps(x.size() - 1);
      for (size_t i = 1; i < x.size(); ++i) steps[i - 1] = std::fabs(x[i] - x[i - 1]);
      auto p99 = steps.begin() + static_cast<long>(steps.size() * 99 / 100);
      std::nth_element(steps.begin(), p99, steps.end());
      const float seam = std::fabs(x.front() - x.back());
      const bool ok = seam <= *p99;
      std::printf("%s channel %zu: loop step %.4f, 99th percentile step %.4f %s\n", argv[a], c, seam, *p99,
                  ok ? "ok" : "CLICK");
      failures += ok ? 0 : 1;
    }
  }
  return failures == 0 ? 0 : 1;
}
