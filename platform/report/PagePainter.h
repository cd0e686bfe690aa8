#pragma once
// The one paint routine of every output: draws a laid-out page on a painter whose coordinates are twips
// from the paper's corner (the caller scales to its device).
#include "platform/report/Page.h"

class QPainter;

namespace report {

void paintPage(QPainter& painter, const Page& page);

} // namespace report
