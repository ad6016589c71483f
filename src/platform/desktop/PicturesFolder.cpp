/*
 * Finds the player's pictures folder by reading user-dirs.dirs as text, without running a shell.
 * PicturesFolder takes the home and config folders from the environment, PicturesFolderFrom parses
 * the file, and an empty result makes the former fall back to Pictures under home.
 */
#include "platform/desktop/PicturesFolder.h"

#include <cstdlib>
#include <fstream>

namespace pelluvia {

std::string PicturesFolderFrom(const std::string& userDirsFile, const std::string& home) {
  std::ifstream in(userDirsFile);
  std::string line, found;
  const std::string key = "XDG_PICTURES_DIR=";
  while (std::getline(in, line)) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.pop_back();
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    // With home /home/u, "$HOME/Bilder" becomes /home/u/Bilder; substr(5) skips the five
    // characters of $HOME.
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    else if (value.empty() || value.front() != '/') continue;  // only these two forms are written
    found = value;  // the last line wins, as the shell reading the file would have it
  }
  while (found.size() > 1 && found.back() == '/') found.pop_back();
  std::string homeTrimmed = home;
  while (homeTrimmed.size() > 1 && homeTrimmed.back() == '/') homeTrimmed.pop_back();
  // Both sides have lost their trailing slashes, so "$HOME/" also counts as the home folder and
  // gives an empty result.
  return found == homeTrimmed ? "" : found;
}

std::string PicturesFolder() {
  const char* homeEnv = std::getenv("HOME");
  const std::string home = homeEnv && *homeEnv ? homeEnv : "/tmp";
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, just like an unset one.
  const std::string configHome = config && *config == '/' ? config : home + "/.config";
  std::string folder = PicturesFolderFrom(configHome + "/user-dirs.dirs", home);
  return folder.empty() ? home + "/Pictures" : folder;
}

}  // namespace pelluvia
