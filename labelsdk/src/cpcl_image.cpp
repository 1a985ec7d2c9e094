// Placeholder until the image decoder lands: every file fails to load.
#include "cpcl_image.h"

namespace larkwire {

struct CpclImage {};

void CpclImageDeleter::operator()(CpclImage* image) const { delete image; }

int CpclProbeImage(const char16_t*, CpclImagePtr&, uint32_t&, uint32_t&) { return -21; }

int CpclLoadImageBits(const CpclImage&, uint32_t, uint32_t, uint8_t*) { return -9; }

}  // namespace larkwire
