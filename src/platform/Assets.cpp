/*
 * Chooses the asset folder, testing only the source tree's for existence; a given path and the
 * final fallback are returned unchecked.
 */
#include "platform/Assets.h"

namespace pelluvia {

std::filesystem::path FindAssetRoot(const std::string& given) {
  if (!given.empty()) return given;
  std::error_code ec;
#ifdef PELLUVIA_SOURCE_ASSET_DIR
  if (std::filesystem::is_directory(PELLUVIA_SOURCE_ASSET_DIR, ec)) return PELLUVIA_SOURCE_ASSET_DIR;
#endif
#ifdef PELLUVIA_INSTALLED_ASSET_DIR
  return PELLUVIA_INSTALLED_ASSET_DIR;
#else
  return "assets";
#endif
}

}  // namespace pelluvia
