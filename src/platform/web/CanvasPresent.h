// What the software renderer drew shown on the page's canvas, only where it changed: the changed
// rectangles are converted to the canvas's byte order into a buffer of the canvas's size and put
// on the canvas from an ImageData kept over that buffer in the wasm memory, so the page copies
// nothing in JavaScript. (SDL's own present converts the whole surface in JavaScript and puts all
// of it, every frame.) The canvas has a pixel for each of the surface's: drawn at the screen's
// pixels (CanvasScale), the browser shows them one to one.
#pragma once
#include <SDL.h>

#include "platform/render/FrameDamage.h"

namespace pelluvia {

// `damage` null: the whole surface. False when the surface is not one the canvas can take as it
// is, or the canvas has no 2D context.
bool PresentOnCanvas(SDL_Surface* drawn, const FrameDamage* damage);

// Canvas pixels per CSS pixel for a page of that many CSS pixels: the screen's own, at most 2
// (beyond, the software renderer's cost grows with the square for little a player sees) and
// within a budget of pixels on a very large page; never below 1.
double CanvasScale(int cssWidth, int cssHeight);

}  // namespace pelluvia
