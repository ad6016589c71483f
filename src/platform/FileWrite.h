// Writing the game's files so that a reader never sees half of one: under a temporary name in the
// same folder, flushed to the disk, then renamed over the old file; and new files that never
// replace one already there.
#pragma once
#include <string>
#include <vector>

namespace pelluvia {

// Replaces `path` with `bytes`; returns an error text (nothing written, the old file untouched),
// or empty on success.
std::string WriteFileReplacing(const std::string& path, const std::vector<unsigned char>& bytes);

// Copies `from` into `folder` (made if missing) as `stem` + `extension`, or `stem` + "-2" +
// `extension` and so on when that name is taken; `made` gets the new file's path. Returns an
// error text (no file left behind), or empty.
std::string CopyToNewFile(const std::string& from, const std::string& folder, const std::string& stem,
                          const std::string& extension, std::string& made);

}  // namespace pelluvia
