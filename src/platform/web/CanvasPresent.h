// The software renderer's window surface shown on the page's canvas, only where it changed: the
// changed rectangles are made opaque in place and put on the canvas from an ImageData kept over
// the surface's own pixels, so the page copies nothing in JavaScript. (SDL's own present converts
// the whole surface in JavaScript and puts all of it, every frame.)
#pragma once
#include <SDL.h>

#include "platform/render/FrameDamage.h"

namespace pelluvia {

// `damage` null: the whole surface. False when the surface is not one the canvas can take as it
// is (SDL then presents it its own way).
bool PresentOnCanvas(SDL_Window* window, const FrameDamage* damage);

}  // namespace pelluvia
