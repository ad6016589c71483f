// The asset folder (pictures under Sprites/, audio under Audio/): the one given on the command
// line, else the source tree's when it is there, else the installed one.
#pragma once
#include <filesystem>
#include <string>

namespace pelluvia {

std::filesystem::path FindAssetRoot(const std::string& given = "");

}  // namespace pelluvia
