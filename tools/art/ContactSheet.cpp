#include "ContactSheet.h"

#include <algorithm>
#include <utility>

#include "Jellyfish.h"

namespace art {

Canvas DrawContactSheet(const Canvas& background) {
    constexpr int kColumns = 6;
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
        for (int y = 0; y < 2 * kJellySize; ++y)
            for (int x = 0; x < 2 * kJellySize; ++x) sheet.At(cx + x, cy + y) = background.At(14 + x / 2, 300 + y / 2);
        Canvas frame(2 * kJellySize, 2 * kJellySize);
        DrawJellyfish(frame, static_cast<float>(kCloseUps[i]), {{static_cast<float>(kJellySize), 0.0f}, 2.0f});
        sheet.Draw(frame, cx, cy);
    }
    return sheet;
}

Canvas DrawPictureSheet(const Canvas& background, const std::vector<const Canvas*>& pictures) {
    constexpr int kWidth = 1080;
    constexpr int kGap = 12;
    int x = kGap;
    int y = kGap;
    int rowHeight = 0;
    std::vector<std::pair<int, int>> at;
    for (const Canvas* p : pictures) {
        if (x + p->Width() + kGap > kWidth) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        at.emplace_back(x, y);
        x += p->Width() + kGap;
        rowHeight = std::max(rowHeight, p->Height());
    }
    Canvas sheet(kWidth, y + rowHeight + kGap);
    for (int py = 0; py < sheet.Height(); ++py)
        for (int px = 0; px < kWidth; ++px)
            sheet.At(px, py) = background.At(px % background.Width(), (py + 200) % background.Height());
    for (size_t i = 0; i < pictures.size(); ++i) sheet.Draw(*pictures[i], at[i].first, at[i].second);
    return sheet;
}

}  // namespace art
