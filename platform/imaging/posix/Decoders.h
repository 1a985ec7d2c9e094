// The format decoders behind Decode: each reads an open file from its start.
#pragma once

#include <cstdio>
#include <memory>

#include "imaging/Bitmap.h"

namespace imaging::detail {

int DecodePng(FILE* file, std::unique_ptr<Bitmap>& bitmap);
int DecodeJpeg(FILE* file, std::unique_ptr<Bitmap>& bitmap);
int DecodeGif(FILE* file, std::unique_ptr<Bitmap>& bitmap);
int DecodeTiff(FILE* file, std::unique_ptr<Bitmap>& bitmap);
int DecodeBmp(FILE* file, std::unique_ptr<Bitmap>& bitmap);

}  // namespace imaging::detail
