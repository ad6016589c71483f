/*
 * Composes pictures for judging the artwork by laying the drawings over the tank background. The
 * background pixels go in first and the drawings are blended on top, so their translucency shows.
 * DrawPictureSheet repeats the background where it runs out, while DrawContactSheet reads fixed
 * areas with no bounds check and so needs one large enough.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <utility>

#include "Jellyfish.h"
#include "Sprites.h"

namespace art {

Canvas DrawContactSheet(const Canvas& background) {
    constexpr int kColumns = 6;
    // kJellyFrames must be a multiple of kColumns; leftover frames would otherwise land in the
    // close-up row.
    constexpr int kRows = kJellyFrames / kColumns;
    constexpr int kCloseUps[3] = {5, kJellyPushFrame, kJellyPushFrame + 1};
    Canvas sheet(kColumns * kJellySize, kRows * kJellySize + 2 * kJellySize);
    for (int f = 0; f < kJellyFrames; ++f) {
        const int cx = (f % kColumns) * kJellySize;
        const int cy = (f / kColumns) * kJellySize;
        // Each cell shows a different depth of the tank so the creature is seen on light and dark water.
        const int by = 80 + (f / kColumns) * 180;
        for (int y = 0; y < kJellySize; ++y)
            for (int x = 0; x < kJellySize; ++x) sheet.At(cx + x, cy + y) = background.At(140 + x, by + y);
        Canvas frame(kJellySize, kJellySize);
        DrawJellyfish(frame, static_cast<float>(f), {{kJellySize / 2.0f, 0.0f}, 1.0f});
        sheet.Draw(frame, cx, cy);
    }
    // Close-ups at twice the size: the widest frame, the push frame and the one after it.
    for (int i = 0; i < 3; ++i) {
        const int cx = i * 2 * kJellySize;
        const int cy = kRows * kJellySize;
        // Halving x and y repeats each background pixel in a 2 by 2 block, to match the drawing
        // scale of 2.
        for (int y = 0; y < 2 * kJellySize; ++y)
            for (int x = 0; x < 2 * kJellySize; ++x) sheet.At(cx + x, cy + y) = background.At(14 + x / 2, 300 + y / 2);
        Canvas frame(2 * kJellySize, 2 * kJellySize);
        DrawJellyfish(frame, static_cast<float>(kCloseUps[i]), {{static_cast<float>(kJellySize), 0.0f}, 2.0f});
        sheet.Draw(frame, cx, cy);
    }
    return sheet;
}

Canvas DrawSceneMock(const Canvas& background) {
    Canvas scene = background;
    Canvas jelly(kJellySize, kJellySize);
    DrawJellyfish(jelly, 8.0f, {{kJellySize / 2.0f, 0.0f}, 1.0f});
    scene.Draw(jelly, 150, 330);
    const Canvas food = DrawFood();
    scene.Draw(food, 250, 210);
    scene.Draw(food, 300, 160);
    scene.Draw(food, 212, 120);
    scene.Draw(DrawRipple(), 330, 560, 0.6f);
    constexpr ButtonIcon kRow[5] = {ButtonIcon::Food, ButtonIcon::Water, ButtonIcon::Picture, ButtonIcon::Watch,
                                    ButtonIcon::Menu};
    // The last button starts at 4 + 4 * 106 = 428 and, being 112 wide, ends at 540, the full width
    // of the tank.
    for (int i = 0; i < 5; ++i) scene.Draw(DrawButton(kRow[i]), 4 + i * 106, 790);
    return scene;
}

Canvas DrawPictureSheet(const Canvas& background, const std::vector<const Canvas*>& pictures, int zoom) {
    // zoom must not be 0. The layout is done at reduced width so that the enlarged sheet comes to
    // about 1080 px.
    const int width = 1080 / zoom;
    constexpr int kGap = 12;
    int x = kGap;
    int y = kGap;
    int rowHeight = 0;
    std::vector<std::pair<int, int>> at;
    // Places are worked out before drawing because the sheet's height is known only once the rows
    // are filled. A picture that would overrun the width starts a new row below the tallest one so
    // far in the current row.
    for (const Canvas* p : pictures) {
        if (x + p->Width() + kGap > width) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        at.emplace_back(x, y);
        x += p->Width() + kGap;
        rowHeight = std::max(rowHeight, p->Height());
    }
    Canvas sheet(width, y + rowHeight + kGap);
    for (int py = 0; py < sheet.Height(); ++py)
        for (int px = 0; px < width; ++px)
            sheet.At(px, py) = background.At(px % background.Width(), (py + 200) % background.Height());
    for (size_t i = 0; i < pictures.size(); ++i) sheet.Draw(*pictures[i], at[i].first, at[i].second);
    if (zoom <= 1) return sheet;
    Canvas big(sheet.Width() * zoom, sheet.Height() * zoom);
    // Integer division repeats each source pixel, so enlarged pixels stay hard-edged squares.
    for (int y = 0; y < big.Height(); ++y)
        for (int x = 0; x < big.Width(); ++x) big.At(x, y) = sheet.At(x / zoom, y / zoom);
    return big;
}

}  // namespace art
