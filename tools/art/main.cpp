// pelluvia-art OUTDIR: draws every picture of the game into OUTDIR.
// --sheet, --picture-sheet and --scene also write review pictures that are not assets.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Background.h"
#include "ContactSheet.h"
#include "PngFile.h"
#include "Pictures.h"

// Reads the arguments, draws and writes the pictures, then the optional review sheets. Returns 2
// for bad arguments, 1 when a file could not be written and 0 otherwise.
int main(int argc, char** argv) {
    std::string outDir;
    std::string sheetPath;
    std::string pictureSheetPath;
    std::string scenePath;
    int zoom = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--sheet" && i + 1 < argc) {
            sheetPath = argv[++i];
        } else if (arg == "--zoom" && i + 1 < argc) {
            // Text that is not a number reads as 0 and so becomes zoom 1.
            zoom = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--scene" && i + 1 < argc) {
            scenePath = argv[++i];
        } else if (arg == "--picture-sheet" && i + 1 < argc) {
            pictureSheetPath = argv[++i];
        } else if (outDir.empty() && arg.rfind("--", 0) != 0) {
            outDir = arg;
        } else {
            // An unknown option, an option without its value or a second directory ends up here;
            // clearing outDir sends them all to the usage message.
            outDir.clear();
            break;
        }
    }
    if (outDir.empty()) {
        std::fprintf(stderr, "usage: pelluvia-art OUTDIR [--sheet FILE] [--picture-sheet FILE [--zoom N]] [--scene FILE]\n");
        return 2;
    }

    // Doubles as the failure flag: once it holds a message, the later writes are skipped.
    std::string error;
    // Filled by onFile only when a picture sheet was asked for, with copies that last until the
    // sheet is drawn.
    std::vector<art::Canvas> kept;
    const auto onFile = [&](const std::string& relative, const art::Canvas& canvas, const art::PngOptions& options) {
        if (!error.empty()) return;  // stop at the first failure, it is the one to report
        const std::filesystem::path path = std::filesystem::path(outDir) / relative;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);  // a failure shows when the file is opened
        if (!art::WritePng(path.string(), canvas, options, &error)) return;
        // Matches on the relative path, so renaming the creature directory or the background files
        // changes what lands on the sheet.
        if (!pictureSheetPath.empty() && relative.find("creature/") == std::string::npos &&
            relative.find("background") == std::string::npos) {
            kept.push_back(canvas);
        }
    };
    art::DrawAllPictures(onFile);
    if (error.empty() && !sheetPath.empty()) {
        art::WritePng(sheetPath, art::DrawContactSheet(art::DrawBackground()), {}, &error);
    }
    if (error.empty() && !pictureSheetPath.empty()) {
        // The pointers are taken only after all drawing is done, because another push_back could
        // move the canvases in kept.
        std::vector<const art::Canvas*> pictures;
        for (const art::Canvas& c : kept) pictures.push_back(&c);
        art::WritePng(pictureSheetPath, art::DrawPictureSheet(art::DrawBackground(), pictures, zoom), {}, &error);
    }
    if (error.empty() && !scenePath.empty()) {
        art::WritePng(scenePath, art::DrawSceneMock(art::DrawBackground()), {}, &error);
    }
    if (!error.empty()) {
        std::fprintf(stderr, "pelluvia-art: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
