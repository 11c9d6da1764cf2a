// JPEG decoding with libjpeg, from a block in memory. Every libjpeg error comes back here
// through longjmp: the library's own handler would end the process.
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
#include <jerror.h>

#include "ResultCodes.h"
#include "image/ImageCodecs.h"

namespace {

// Every 8 x 8 block of the most-sampled component costs at least one bit of Huffman data, so
// a byte cannot describe more than 512 pixels; larger promises are lies.
const size_t kMaxPixelsPerByte = 512;

struct JpegErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jumpBack;
  DecodeFailure* pWhy;
};

void OnJpegError(j_common_ptr cinfo) {
  JpegErrorManager* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
  char message[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, message);
  SetDecodeFailure(err->pWhy, message);
  longjmp(err->jumpBack, 1);
}

// Warnings and trace messages are not printed. A scan that meets a marker before the
// picture is complete would be padded with grey: that is truncated data, and fails.
void OnJpegMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_HIT_MARKER) (*cinfo->err->error_exit)(cinfo);
}

void InitSource(j_decompress_ptr) {}

// The whole block is handed over at once, so being asked for more means the data ended
// inside the picture. Failing here stops at once instead of decoding filler to the end.
boolean FillInputBuffer(j_decompress_ptr cinfo) {
  ERREXIT(cinfo, JERR_INPUT_EOF);
  return FALSE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  if ((size_t)count > cinfo->src->bytes_in_buffer) ERREXIT(cinfo, JERR_INPUT_EOF);
  cinfo->src->next_input_byte += count;
  cinfo->src->bytes_in_buffer -= (size_t)count;
}

void TermSource(j_decompress_ptr) {}

}  // namespace

HRESULT DecodeJpeg(const BYTE* pData, size_t size, DecodedImage* pImage, DecodeFailure* pWhy) {
  *pImage = DecodedImage();
  if (!pData || size == 0) {
    SetDecodeFailure(pWhy, "JPEG data empty");
    return K_FAIL;
  }

  jpeg_decompress_struct cinfo;
  JpegErrorManager err;
  jpeg_source_mgr source;
  memset(&source, 0, sizeof source);
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnJpegError;
  err.pub.emit_message = OnJpegMessage;
  err.pWhy = pWhy;

  BYTE* volatile pixels = nullptr;
  volatile HRESULT hrFailure = K_FAIL;

  if (setjmp(err.jumpBack)) {
    jpeg_destroy_decompress(&cinfo);
    free(pixels);
    return hrFailure;
  }

  jpeg_create_decompress(&cinfo);
  source.init_source = InitSource;
  source.fill_input_buffer = FillInputBuffer;
  source.skip_input_data = SkipInputData;
  source.resync_to_restart = jpeg_resync_to_restart;
  source.term_source = TermSource;
  source.next_input_byte = pData;
  source.bytes_in_buffer = size;
  cinfo.src = &source;

  jpeg_read_header(&cinfo, TRUE);
  // A CMYK or YCCK picture would come out as four channels that are not RGBA.
  if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
    SetDecodeFailure(pWhy, "CMYK JPEG not supported");
    longjmp(err.jumpBack, 1);
  }
  // Arithmetic coding escapes the size bound below.
  if (cinfo.arith_code) {
    SetDecodeFailure(pWhy, "arithmetic-coded JPEG not supported");
    longjmp(err.jumpBack, 1);
  }
  cinfo.out_color_space = cinfo.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  if ((size_t)cinfo.image_width * cinfo.image_height > size * kMaxPixelsPerByte) {
    SetDecodeFailure(pWhy, "JPEG size exceeds its data");
    longjmp(err.jumpBack, 1);
  }

  jpeg_start_decompress(&cinfo);
  const size_t width = cinfo.output_width;
  const size_t height = cinfo.output_height;
  const size_t components = (size_t)cinfo.output_components;
  if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF ||
      (components != 1 && components != 3)) {
    SetDecodeFailure(pWhy, "unexpected JPEG output");
    longjmp(err.jumpBack, 1);
  }

  const size_t stride = width * components;
  // Not zeroed: every row is written below, and a failure frees the buffer.
  pixels = static_cast<BYTE*>(malloc(height * stride));
  if (!pixels) {
    SetDecodeFailure(pWhy, "out of memory");
    hrFailure = K_OUT_OF_MEMORY;
    longjmp(err.jumpBack, 1);
  }
  // Scanlines go straight to their place, bottom row first.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels + (height - 1 - cinfo.output_scanline) * stride;
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
      SetDecodeFailure(pWhy, "JPEG scanline not read");
      longjmp(err.jumpBack, 1);
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);

  pImage->byBits = (BYTE)(8 * components);
  pImage->wWidth = (WORD)width;
  pImage->wHeight = (WORD)height;
  pImage->pPixels = pixels;
  return K_OK;
}
