// The format decoders behind DecodeRows: each reads an open file from its start and hands its
// rows to the sink, as it decodes them where the format allows, else from a whole bitmap.
#pragma once

#include <cstdio>
#include <memory>

#include "imaging/Bitmap.h"

namespace imaging::detail {

int DecodePng(FILE* file, RowSink& sink);
int DecodeJpeg(FILE* file, RowSink& sink);
int DecodeGif(FILE* file, RowSink& sink);
int DecodeTiff(FILE* file, RowSink& sink);
int DecodeBmp(FILE* file, RowSink& sink);

}  // namespace imaging::detail
