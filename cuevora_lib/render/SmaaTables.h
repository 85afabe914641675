// The two lookup tables of the morphological antialiasing, computed by this program rather than
// shipped: the area table gives, for a pixel on an edge line, how much of the colour across the
// edge it takes, from how the line turns at its two ends and how far the pixel lies from each
// end; the search table gives the length of a run of edge texels from a bit mask, so that the
// blending pass measures lines six texels a lookup. Both are byte images, rows bottom-up.
#pragma once

#include <cstdint>
#include <vector>

namespace smaa {

/// Area table: 160 x 560 texels, two bytes each (R, G). The left 80 columns hold the straight
/// lines, the right 80 are zero (the blending pass follows no diagonal lines). Seven bands of 80
/// rows, one per subsample offset of `kSubsampleOffsets` (the first is the frame's, 0). In a band,
/// 5 x 5 blocks of 16 x 16: block (a, b) is the line's turn at its near end (a) and far end (b),
/// coded 0 none, 1 towards the pixel's side, 3 away from it, 4 both ways (taken as none); texel
/// (i, j) of a block is the pixel i x i texels from the near end and j x j from the far end. R is
/// the share the pixel on the edge's own side takes from across the edge, G the share the pixel
/// across takes from it, each x 255.
inline constexpr int kAreaWidth = 160;
inline constexpr int kAreaHeight = 560;
inline constexpr int kAreaBlock = 16;
inline constexpr int kAreaBand = 80;
inline constexpr float kSubsampleOffsets[7] = {0.0f, -0.25f, 0.25f, -0.125f, 0.125f, -0.375f, 0.375f};

/// Search table: 64 x 16 texels, one byte each. Texel (m, v) is the number of set bits of `m`
/// counted from bit 0 up to the first clear one, at most min(v, 6), x 32.
inline constexpr int kSearchWidth = 64;
inline constexpr int kSearchHeight = 16;

/// The shares (own side, across) of the pixel [pixel, pixel + 1] on a line of `length` pixels
/// that turns `nearTurn` at x = 0 and `farTurn` at x = length (+1 towards the pixel's side, -1
/// away, 0 none), its ends shifted by `offset`: the area between the edge and the line rebuilt
/// through the turns (from a turning end to the line's middle, or straight from end to end
/// when both turn opposite ways) on each side of the edge.
std::pair<double, double> lineArea(int nearTurn, int farTurn, double length, double pixel, double offset);

const std::vector<std::uint8_t>& areaTable();
const std::vector<std::uint8_t>& searchTable();

}  // namespace smaa
