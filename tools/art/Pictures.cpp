/*
 * Draws the full set of pictures in a fixed order and hands each to the sink with its relative
 * path and PNG options. It writes nothing itself, so the sink decides where a picture goes and how
 * a failed write is handled.
 */
#include "Pictures.h"

#include "Background.h"
#include "JellyVariants.h"
#include "Jellyfish.h"
#include "Sprites.h"

namespace art {

// Each canvas lives no longer than its loop turn or its sink call, so a sink must use or copy it
// before returning. Paths hold subfolders such as Sprites/ui/, which fopen does not create.
void DrawAllPictures(const PictureSink& sink) {
    const std::string sprites = "Sprites/";
    const PngOptions plain;
    for (int f = 0; f < kJellyFrames; ++f) {
        Canvas frame(kJellySize, kJellySize);
        // Local x 0 is the middle of the picture and y 0 its top, so the origin goes to half the
        // width.
        DrawJellyfish(frame, static_cast<float>(f), {{kJellySize / 2.0f, 0.0f}, 1.0f});
        sink(sprites + "creature/kumanomi_" + std::to_string(f) + ".png", frame, plain);
        for (const int size : kJellyVariantSizes)
            sink(sprites + "creature/" + std::to_string(size) + "/kumanomi_" + std::to_string(f) + "@" +
                     std::to_string(size) + ".png",
                 DrawJellyVariant(f, size), plain);
    }
    // The one picture with options of its own instead of plain.
    sink(sprites + "background.png", DrawBackground(), {true, 7});
    sink(sprites + "food.png", DrawFood(), plain);
    sink(sprites + "ripple.png", DrawRipple(), plain);
    sink(sprites + "glow.png", DrawGlowDot(), plain);
    sink(sprites + "glow_ring.png", DrawGlowRing(), plain);
    sink(sprites + "glow_spark.png", DrawGlowSpark(), plain);
    sink(sprites + "bubble.png", DrawBubble(), plain);

    sink(sprites + "ui/panel.png", DrawPanel(), plain);
    sink(sprites + "ui/row.png", DrawRow(), plain);
    sink(sprites + "ui/pill_filled.png", DrawPillFilled(), plain);
    sink(sprites + "ui/pill_outlined.png", DrawPillOutlined(), plain);
    sink(sprites + "ui/spinner.png", DrawSpinner(), plain);
    sink(sprites + "ui/status_food.png", DrawStatusIcon(StatusIconKind::Food, false), plain);
    sink(sprites + "ui/status_food_low.png", DrawStatusIcon(StatusIconKind::Food, true), plain);
    sink(sprites + "ui/status_water.png", DrawStatusIcon(StatusIconKind::Water, false), plain);
    sink(sprites + "ui/status_water_low.png", DrawStatusIcon(StatusIconKind::Water, true), plain);

    const struct {
        const char* name;
        ButtonIcon icon;
    } buttons[] = {
        {"btn_food", ButtonIcon::Food},           {"btn_water", ButtonIcon::Water},
        {"btn_picture", ButtonIcon::Picture},     {"btn_pool", ButtonIcon::Pool},
        {"btn_pool_reset", ButtonIcon::PoolReset}, {"btn_watch", ButtonIcon::Watch},
        {"btn_watch_end", ButtonIcon::WatchEnd},  {"btn_menu", ButtonIcon::Menu},
    };
    for (const auto& b : buttons) sink(sprites + "buttons/" + b.name + ".png", DrawButton(b.icon), plain);

    sink(sprites + "notify/icon_0.png", DrawNotifySmallIcon(), plain);
    sink(sprites + "notify/icon_1.png", DrawNotifyLargeIcon(), plain);
    sink(sprites + "pelluvia.png", DrawAppIcon(256), plain);
    // These go outside Sprites/, in the folder layout of the hicolor icon theme, each from its own
    // DrawAppIcon call.
    for (const int size : {48, 64, 128, 192, 256, 512}) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        sink("icons/hicolor/" + dir + "/apps/pelluvia.png", DrawAppIcon(size), plain);
    }
}

}  // namespace art
