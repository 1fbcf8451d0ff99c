// Judging a fibre shot from both ends: the one judge (verdict.h) run on the
// pair's rows, so that the figures a pair shows and its verdict are the same
// figures.
#pragma once

#include "src/core/bidirectional.h"

namespace traceloom::core {

// Judges the link between `cords` on the rows of `result` (A's axis: the
// launch cord at A's end, the receive cord at A's fibre end) and writes the
// verdict into it: link.judged, and each row's in_link, verdict and pass.
//
// Each row is judged by the figures it shows: its average loss, or the one
// loss when one direction saw it, and the reflectances of both directions,
// except a direction's reflectance at its own fibre end, which is its cord's
// open end. A row judged on one loss alone adds a warning saying so
// (kOneWayLoss), with the reason the other direction was not measured. The
// row holding A's fibre end is the pair's fibre end and is never judged. Each stretch of fibre between rows counts at its average
// attenuation, or the one direction's.
void judge_pair(BidirectionalResult& result, const CordLengths& cords, const AcceptanceLimits& limits);

}  // namespace traceloom::core
