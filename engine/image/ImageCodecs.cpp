// Shared pieces of the image decoders.
#include "image/ImageCodecs.h"

void SetDecodeFailure(DecodeFailure* pWhy, const char* szText) {
  if (!pWhy) return;
  size_t n = 0;
  if (szText)
    for (; szText[n] && n < sizeof pWhy->szText - 1; ++n) pWhy->szText[n] = szText[n];
  pWhy->szText[n] = 0;
}
