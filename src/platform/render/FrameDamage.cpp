/*
 * Compares two draw lists and turns their differences into rectangles to redraw. Between pairs
 * equal commands and passes the bounds of the unpaired or reordered ones to Add, which keeps the
 * rectangles disjoint. It then grows them around inexact commands while Limit holds their number
 * down, and repeats both until neither changes anything. The whole output is the answer when no
 * earlier frame of the same size exists or too much changed.
 */
#include "platform/render/FrameDamage.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace pelluvia {

namespace {
SDL_Rect UnionOf(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect u;
  SDL_UnionRect(&a, &b, &u);
  return u;
}

// Positions (into `sequence`) of one longest strictly increasing subsequence.
std::vector<size_t> LongestIncreasing(const std::vector<int>& sequence) {
  // tails[n] is the position of the smallest value found so far that ends an increasing run of n +
  // 1 values; previous links each position to the one before it in its run. For {2, 0, 1} tails
  // goes {0}, {1}, {1, 2}, and the chain is positions 1 and 2.
  std::vector<size_t> tails, previous(sequence.size(), std::numeric_limits<size_t>::max());
  for (size_t i = 0; i < sequence.size(); ++i) {
    auto at = std::lower_bound(tails.begin(), tails.end(), sequence[i],
                               [&](size_t t, int value) { return sequence[t] < value; });
    if (at != tails.begin()) previous[i] = *(at - 1);
    if (at == tails.end()) tails.push_back(i);
    else *at = i;
  }
  std::vector<size_t> chain;
  for (size_t i = tails.empty() ? previous.size() : tails.back(); i != std::numeric_limits<size_t>::max() && i < previous.size();
       i = previous[i])
    chain.push_back(i);
  std::reverse(chain.begin(), chain.end());
  return chain;
}
}  // namespace

FrameDamage FrameDamage::Whole(const SDL_Rect& output) {
  FrameDamage d;
  d.rects = {output};
  d.whole = true;
  return d;
}

long long FrameDamage::area() const {
  long long a = 0;
  for (const SDL_Rect& r : rects) a += Area(r);
  return a;
}

void FrameDamage::Add(const SDL_Rect& added) {
  if (added.w <= 0 || added.h <= 0) return;
  SDL_Rect r = added;
  // The scan starts over after each merge, because the grown union may now reach a rectangle
  // already passed.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < rects.size(); ++i)
      if (SDL_HasIntersection(&rects[i], &r)) {
        r = UnionOf(r, rects[i]);
        rects.erase(rects.begin() + static_cast<ptrdiff_t>(i));
        merged = true;
        break;
      }
  }
  rects.push_back(r);
}

void FrameDamage::Limit() {
  while (rects.size() > kMaxRects) {
    // Merge the two whose union wastes the least.
    size_t best_i = 0, best_j = 1;
    long long best = std::numeric_limits<long long>::max();
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size(); ++j) {
        // Pixels redrawn for nothing. Two 10x10 squares in one row with a gap of 10 have a 30x10
        // union: 300 - 100 - 100 = 100.
        const long long waste = Area(UnionOf(rects[i], rects[j])) - Area(rects[i]) - Area(rects[j]);
        if (waste < best) best = waste, best_i = i, best_j = j;
      }
    const SDL_Rect u = UnionOf(rects[best_i], rects[best_j]);
    // The later index goes first, so that best_i still points at its rectangle.
    rects.erase(rects.begin() + static_cast<ptrdiff_t>(best_j));
    rects.erase(rects.begin() + static_cast<ptrdiff_t>(best_i));
    // Through Add, since the union may overlap other rectangles. Each pass leaves at least one
    // fewer, so the loop ends.
    Add(u);
  }
}

FrameDamage FrameDamage::Between(const DrawList* before, const DrawList& after) {
  const SDL_Rect output = after.output();
  if (!before || before->output().w != output.w || before->output().h != output.h) return Whole(output);
  const auto& was = before->commands();
  const auto& now = after.commands();

  // Pair each command with an identical one of the frame before, the first unpaired one.
  std::vector<std::pair<uint64_t, int>> byHash;
  byHash.reserve(was.size());
  for (size_t i = 0; i < was.size(); ++i) byHash.emplace_back(was[i].hash, static_cast<int>(i));
  std::sort(byHash.begin(), byHash.end());
  std::vector<char> paired(was.size(), 0);
  std::vector<int> pairOf(now.size(), -1);
  for (size_t j = 0; j < now.size(); ++j) {
    // An index of -1 sorts before every real one, so the search lands on the first entry with this
    // hash.
    auto it = std::lower_bound(byHash.begin(), byHash.end(), std::make_pair(now[j].hash, -1));
    for (; it != byHash.end() && it->first == now[j].hash; ++it)
      if (!paired[static_cast<size_t>(it->second)] && was[static_cast<size_t>(it->second)].SameAs(now[j])) {
        paired[static_cast<size_t>(it->second)] = 1;
        pairOf[j] = it->second;
        break;
      }
  }

  FrameDamage d;
  for (size_t i = 0; i < was.size(); ++i)
    if (!paired[i]) d.Add(was[i].bounds);
  // Pairs kept in their order draw as before; any other paired command changed places.
  std::vector<int> order;
  std::vector<size_t> at;
  for (size_t j = 0; j < now.size(); ++j) {
    if (pairOf[j] < 0) d.Add(now[j].bounds);
    else order.push_back(pairOf[j]), at.push_back(j);
  }
  std::vector<char> inOrder(order.size(), 0);
  // For the order {1, 2, 0} the first two keep their places and only the third command's bounds
  // are damaged.
  for (size_t k : LongestIncreasing(order)) inOrder[k] = 1;
  for (size_t k = 0; k < order.size(); ++k)
    if (!inOrder[k]) d.Add(now[at[k]].bounds);

  // An inexact command is drawn whole or not at all: under one clip, as when the frame is drawn whole.
  for (bool grown = true; grown && !d.rects.empty();) {
    grown = false;
    for (const DrawCommand& c : now) {
      if (c.exact) continue;
      bool touched = false, inside = false;
      for (const SDL_Rect& r : d.rects) {
        touched = touched || SDL_HasIntersection(&r, &c.bounds);
        inside = inside || Contains(r, c.bounds);
      }
      if (touched && !inside) {
        d.Add(c.bounds);
        grown = true;
      }
    }
    // A merge in Limit can touch further inexact commands, so a changed count asks for another
    // pass.
    const size_t count = d.rects.size();
    d.Limit();
    grown = grown || d.rects.size() != count;
  }
  // The rectangles are disjoint, so their summed area counts no pixel twice.
  if (static_cast<double>(d.area()) > kWholeShare * static_cast<double>(Area(output))) return Whole(output);
  return d;
}

}  // namespace pelluvia
