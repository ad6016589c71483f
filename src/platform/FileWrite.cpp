/*
 * Writes whole files through POSIX descriptors and reports failure as text, an empty string
 * meaning success. Replacing goes through a temporary file and a rename, while copying claims an
 * unused name directly in the folder. Both push their bytes through WriteAll and unlink the file
 * they created when a later step fails.
 */
#include "platform/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace pelluvia {

namespace {
// Reads errno, so it must run before any cleanup call such as close or unlink can overwrite it.
std::string Reason(const std::string& what) { return what + ": " + std::strerror(errno); }

// Every byte, across short writes and interruptions.
bool WriteAll(int fd, const unsigned char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too, since retrying it could loop forever.
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}
}  // namespace

std::string WriteFileReplacing(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::string temp = path + ".XXXXXX";  // its own name: two writers of one file never mix
  // mkstemp fills in the X's in place, so from here on temp holds the real name that rename and
  // unlink need.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return Reason("cannot write in " + std::filesystem::path(path).parent_path().string());
  std::string error;
  if (!WriteAll(fd, bytes.data(), bytes.size())) error = Reason("cannot write " + path);
  else if (::fsync(fd) != 0) error = Reason("cannot write " + path);
  ::fchmod(fd, 0644);
  // Closes even after a failed write, but keeps the first error as the one reported.
  if (::close(fd) != 0 && error.empty()) error = Reason("cannot write " + path);
  if (error.empty() && std::rename(temp.c_str(), path.c_str()) != 0) error = Reason("cannot replace " + path);
  if (!error.empty()) ::unlink(temp.c_str());
  return error;
}

std::string CopyToNewFile(const std::string& from, const std::string& folder, const std::string& stem,
                          const std::string& extension, std::string& made) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return Reason("cannot read " + from);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::error_code ec;
  // The result is not checked here: if the folder is still missing, the open below fails and
  // reports it.
  std::filesystem::create_directories(folder, ec);
  for (int n = 1; n < 10000; ++n) {
    const std::string path = folder + "/" + stem + (n == 1 ? "" : "-" + std::to_string(n)) + extension;
    // O_EXCL makes the test for a taken name and the creation one step, so two copies running at
    // once cannot claim the same file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) continue;  // an earlier picture keeps its name
    if (fd < 0) return Reason("cannot write in " + folder);
    const bool written = WriteAll(fd, bytes.data(), bytes.size());
    const std::string error = written ? "" : Reason("cannot write " + path);
    if (::close(fd) != 0 || !written) {
      ::unlink(path.c_str());
      return error.empty() ? Reason("cannot write " + path) : error;
    }
    made = path;
    return "";
  }
  return "no free name for " + stem + " in " + folder;
}

}  // namespace pelluvia
