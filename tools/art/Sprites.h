// The small pictures besides the creature and the tank: each function draws one of them.
#pragma once

#include "Canvas.h"

namespace art {

Canvas DrawFood();           // one pellet, 32 px
Canvas DrawRipple();         // thin ring, 128 px; the game widens and fades it
Canvas DrawGlowDot();        // soft light for additive effects, 64 px
Canvas DrawGlowRing();       // soft ring of light round a faint core, 128 px, for the large glow burst
Canvas DrawGlowSpark();      // four-rayed glint over a small glow, 64 px
Canvas DrawBubble();         // small air bubble, 32 px
Canvas DrawSpinner();        // waiting ring for the loading overlay, 64 px; the game turns it

// Nine-slice pieces for dialogs and the menu (corners of `radius` px stay unscaled).
Canvas DrawPanel();          // off-white card, 96 px, 24 px corners
Canvas DrawRow();            // menu row, 96 x 64, 20 px corners
Canvas DrawPillFilled();     // confirming dialog button, 96 x 64
Canvas DrawPillOutlined();   // refusing dialog button, 96 x 64

// The small icons beside the food and water values, 64 px: white, or hollow with a badge when low.
enum class StatusIconKind { Food, Water };
Canvas DrawStatusIcon(StatusIconKind kind, bool low);

enum class ButtonIcon { Food, Water, Picture, Pool, PoolReset, Watch, WatchEnd, Menu };
Canvas DrawButton(ButtonIcon icon);  // glass disc, 112 px

Canvas DrawAppIcon(int size);
Canvas DrawNotifySmallIcon();  // white shape on clear, 96 px
Canvas DrawNotifyLargeIcon();  // in colour, 192 px

}  // namespace art
