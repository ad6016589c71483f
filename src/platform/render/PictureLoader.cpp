/*
 * Indexes the PNG files under Sprites/ once, in the constructor, and turns a named one into an
 * ARGB8888 surface on request. Load tries the cache entry first; on a miss it decodes the PNG,
 * writes the entry and maps that in place of the decoded copy. The PNG's size and time go from
 * Load into both ReadCached and WriteCached, and decide whether an entry still belongs to its
 * file. A mapped surface carries its Mapping in userdata, null for a decoded one, which is how
 * SurfaceRelease and ReleasePages tell them apart.
 */
#include "platform/render/PictureLoader.h"

#include <SDL_image.h>
#include <spdlog/spdlog.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace pelluvia {

namespace {
constexpr char kMagic[8] = {'P', 'L', 'V', 'P', 'I', 'C', '1', '\n'};

// Written and read as raw bytes, so a change of fields needs a new kMagic too. The fields take 40
// bytes without padding, which leaves the pixels behind them aligned for 32-bit access.
struct CacheHeader {
  char magic[8];
  uint64_t sourceSize;
  int64_t sourceStamp;  // the file's modification time, nanoseconds
  uint32_t width, height;
  uint64_t checksum;  // of the pixels
};

// Four independent lanes keep it near memory speed: a torn or zeroed entry must not pass.
uint64_t Checksum(const void* data, size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(data);
  uint64_t lane[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull, 0x27D4EB2F165667C5ull};
  size_t i = 0;
  // Each round feeds 8 bytes to each lane, and the tail goes in byte by byte: of 100 bytes, three
  // rounds take 96 and the last 4 go singly.
  for (; i + 32 <= bytes; i += 32)
    for (int k = 0; k < 4; ++k) {
      uint64_t w;
      std::memcpy(&w, p + i + 8 * k, 8);
      lane[k] = (lane[k] ^ w) * 0x100000001B3ull;
    }
  // The different shifts make the order of the lanes count, and the length is mixed in as well.
  uint64_t h = lane[0] ^ (lane[1] << 1) ^ (lane[2] << 2) ^ (lane[3] << 3) ^ bytes;
  for (; i < bytes; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h;
}

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Owned by the surface whose userdata points to it. `base` is the start of the file, header
// included, not the first pixel, because munmap needs the whole mapping.
struct Mapping {
  void* base;
  size_t size;
};
}  // namespace

void SurfaceRelease::operator()(SDL_Surface* s) const {
  // Fetched before the surface is freed, since userdata goes with it. SDL does not free pixels it
  // was only lent, so the mapping is undone here, after the surface that points into it is gone.
  auto* mapping = static_cast<Mapping*>(s->userdata);
  SDL_FreeSurface(s);
  if (mapping) {
    munmap(mapping->base, mapping->size);
    delete mapping;
  }
}

PictureLoader::PictureLoader(const std::filesystem::path& assetRoot, std::filesystem::path cacheDir)
    : cacheDir_(std::move(cacheDir)) {
  std::error_code ec;
  const auto dir = assetRoot / "Sprites";
  // With an error code a missing folder ends the loop at once instead of throwing, and files_
  // stays empty.
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != decltype(it){};
       it.increment(ec)) {
    // The extension must be lower case. When two subfolders hold the same stem, the first one met
    // stays and the later one is ignored.
    if (it->is_regular_file(ec) && it->path().extension() == ".png")
      files_.try_emplace(it->path().stem().string(), it->path());
  }
  if (files_.empty()) spdlog::warn("no pictures under {}", dir.string());
}

LoadedSurface PictureLoader::Load(const std::string& name, std::string& error) {
  auto f = files_.find(name);
  if (f == files_.end()) {
    error = "no picture named " + name;
    return nullptr;
  }
  if (cacheDir_.empty()) return Decode(f->second, error);
  std::error_code ec;
  const uint64_t size = std::filesystem::file_size(f->second, ec);
  // Skipped after a failed file_size, because a successful call would clear `ec` and hide that
  // failure from the check below.
  const int64_t stamp = ec ? 0 : std::filesystem::last_write_time(f->second, ec).time_since_epoch().count();
  if (ec) return Decode(f->second, error);
  // Names are file stems under Sprites/, so they are plain file names here too.
  const auto entry = cacheDir_ / (name + ".argb");
  if (LoadedSurface cached = ReadCached(entry, size, stamp)) return cached;
  LoadedSurface s = Decode(f->second, error);
  if (!s) return s;
  WriteCached(entry, size, stamp, *s);
  // The entry just kept, mapped, in place of the decoded copy: its pages can be given back.
  if (LoadedSurface cached = ReadCached(entry, size, stamp)) return cached;
  // Reached when the entry could not be written or read back: the picture is still good, only not
  // mapped.
  return s;
}

void PictureLoader::ReleasePages(const SDL_Surface& s) {
  // Mapped read-only from the file: dropped pages are read back from it when touched again.
  if (auto* mapping = static_cast<Mapping*>(s.userdata)) madvise(mapping->base, mapping->size, MADV_DONTNEED);
}

LoadedSurface PictureLoader::Decode(const std::filesystem::path& file, std::string& error) const {
  ++decodes_;
  SDL_Surface* decoded = IMG_Load(file.c_str());
  if (!decoded) {
    error = IMG_GetError();
    return nullptr;
  }
  // Already in the right format, it is handed over without a copy. Otherwise the conversion makes
  // a new surface and the first is freed here; a failed conversion returns null with `error` set.
  if (decoded->format->format == kFormat) return LoadedSurface(decoded);
  SDL_Surface* s = SDL_ConvertSurfaceFormat(decoded, kFormat, 0);
  if (!s) error = SDL_GetError();
  SDL_FreeSurface(decoded);
  return LoadedSurface(s);
}

// Mapped rather than read: the pixels come straight from the page cache, without filling a
// fresh buffer first.
LoadedSurface PictureLoader::ReadCached(const std::filesystem::path& entry, uint64_t size, int64_t stamp) const {
  const int fd = open(entry.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  void* base = MAP_FAILED;
  // A file no longer than the header has no pixels and is refused before mapping; `base` then
  // stays MAP_FAILED.
  if (fstat(fd, &st) == 0 && static_cast<size_t>(st.st_size) > sizeof(CacheHeader))
    base = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  // The mapping outlives the descriptor, so this can be closed on every path.
  close(fd);
  if (base == MAP_FAILED) return nullptr;
  auto* mapping = new Mapping{base, static_cast<size_t>(st.st_size)};
  // Until a surface takes the mapping over, every early return has to go through this, or the
  // mapping would leak.
  auto release = [&] {
    munmap(base, mapping->size);
    delete mapping;
    return nullptr;
  };
  CacheHeader h;
  std::memcpy(&h, base, sizeof h);
  // Used only once both sides are known to be within 16384, which keeps it at 1 GiB or less. A 540
  // x 960 picture needs a file of exactly 40 + 2073600 bytes.
  const size_t pixels = static_cast<size_t>(h.width) * h.height * 4;
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.sourceSize != size || h.sourceStamp != stamp ||
      h.width == 0 || h.height == 0 || h.width > 16384 || h.height > 16384 ||
      mapping->size != sizeof h + pixels)
    return release();
  char* data = static_cast<char*>(base) + sizeof h;
  if (Checksum(data, pixels) != h.checksum) return release();
  // The surface borrows the mapped pixels, which are read-only: writing to them would fault.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(data, static_cast<int>(h.width), static_cast<int>(h.height), 32,
                                                      static_cast<int>(h.width) * 4, kFormat);
  if (!s) return release();
  s->userdata = mapping;
  return LoadedSurface(s);
}

void PictureLoader::WriteCached(const std::filesystem::path& entry, uint64_t size, int64_t stamp,
                                const SDL_Surface& s) const {
  const size_t row = static_cast<size_t>(s.w) * 4;
  // Rows are stored without gaps, and ReadCached assumes a pitch of width * 4. A surface with
  // padded rows is not kept.
  if (static_cast<size_t>(s.pitch) != row) return;
  std::error_code ec;
  std::filesystem::create_directories(cacheDir_, ec);
  CacheHeader h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.sourceSize = size;
  h.sourceStamp = stamp;
  h.width = static_cast<uint32_t>(s.w);
  h.height = static_cast<uint32_t>(s.h);
  h.checksum = Checksum(s.pixels, row * static_cast<size_t>(s.h));
  // Written aside and renamed into place: a reader sees the old entry, the new one or none.
  auto temp = entry;
  // The process id keeps two processes writing the same entry out of each other's temporary file.
  temp += ".tmp" + std::to_string(getpid());
  bool ok = false;
  {
    // The inner block closes the file before the rename, and the flush brings out write errors,
    // such as a full disk, while they can still stop it.
    File out(std::fopen(temp.c_str(), "wb"));
    ok = out && std::fwrite(&h, sizeof h, 1, out.get()) == 1 &&
         std::fwrite(s.pixels, row, static_cast<size_t>(s.h), out.get()) == static_cast<size_t>(s.h) &&
         std::fflush(out.get()) == 0;
  }
  if (ok) std::filesystem::rename(temp, entry, ec);
  if (!ok || ec) {
    std::filesystem::remove(temp, ec);
    spdlog::debug("cannot keep the decoded picture {}", entry.string());
  }
}

std::vector<int> PictureLoader::SizesOf(const std::string& name) const {
  std::vector<int> sizes;
  const std::string prefix = name + "@";
  // The map is sorted, so all names with this prefix stand together from lower_bound on.
  for (auto it = files_.lower_bound(prefix); it != files_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    const std::string digits = it->first.substr(prefix.size());
    // At most five digits, so std::stoi cannot overflow; a suffix that is not a plain number is
    // passed over.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    sizes.push_back(std::stoi(digits));
  }
  // The map orders names as text, where "1024" comes before "256".
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

}  // namespace pelluvia
