// What changed on screen between two frames' draw lists, as a few disjoint rectangles: the old
// and the new bounds of every command that appeared, went or moved in the drawing order, grown
// so that each inexact command they touch lies whole inside one of them. When most of the screen
// changed (a fade, a dialog's dim coming up, the menu sliding in) it is the whole output.
//
// Drawing the new list inside these rectangles over the old frame gives, pixel for pixel, the
// frame drawn whole: outside them every pixel is covered by the same commands in the same order.
#pragma once
#include <SDL.h>

#include <vector>

#include "platform/render/DrawList.h"

namespace pelluvia {

struct FrameDamage {
  std::vector<SDL_Rect> rects;  // disjoint; empty: nothing changed
  bool whole = false;           // the whole output (rects then holds it alone)

  static FrameDamage Whole(const SDL_Rect& output);
  // `before` null: there is no previous frame on the output.
  static FrameDamage Between(const DrawList* before, const DrawList& after);

  long long area() const;
  bool empty() const { return rects.empty(); }
  // Adds a rectangle, merging it with those it overlaps so they stay disjoint.
  void Add(const SDL_Rect& r);

  // Past this share of the output, drawing it all costs less than drawing pieces.
  static constexpr double kWholeShare = 0.6;
  static constexpr size_t kMaxRects = 12;

 private:
  void Limit();
};

}  // namespace pelluvia
