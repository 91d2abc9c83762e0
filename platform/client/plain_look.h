// The look the client gives a record view whose file says nothing about it: a plain grid for a
// list view, one labelled field per line for a form view.
//
// Only columns and computed fields with a header text ("<name>_t") are shown, in their order;
// widths follow the header and the values the column holds (9-point text). A view that places
// any object of its own, or sets a band, keeps its look untouched.
#pragma once

#include "platform/pb/dw/dw_def.h"

namespace client {

void GivePlainLook(pb::DwDefinition& def);

}  // namespace client
