// Where the player keeps pictures: the XDG pictures folder of user-dirs.dirs, else ~/Pictures.
#pragma once
#include <string>

namespace pelluvia {

// The folder named by XDG_PICTURES_DIR in `userDirsFile` ("$HOME/..." or an absolute path); empty
// when the file does not name one, or names the home folder itself (the folder turned off).
std::string PicturesFolderFrom(const std::string& userDirsFile, const std::string& home);

// The folder for this user: $XDG_CONFIG_HOME (else ~/.config) /user-dirs.dirs's, else ~/Pictures.
std::string PicturesFolder();

}  // namespace pelluvia
