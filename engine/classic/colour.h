#pragma once
// Colour conversions of the classic engine: the full-range YUV split of the
// frame, and HSV for the saturation boost of the colour output.

namespace Norvo {

// Per pixel over width x height pixels, on the worker pool:
//   Y = 0.299 R + 0.587 G + 0.114 B
//   U = -0.16874 R - 0.33126 G + 0.5 B
//   V = 0.5 R - 0.41869 G - 0.08131 B
// (no offset). The outputs may be the inputs.
void RGBintoYUV(int width, int height, const float* r, const float* g, const float* b, float* y,
                float* u, float* v);

// Hue in degrees (0..360), saturation and value in percent, of a colour of
// 0..255 channels.
void rgbToHsv(int r, int g, int b, float* hue, float* sat, float* val);
// The colour of hue, saturation and value, each channel truncated and held
// within 0..255.
void hsvToRgb(int* r, int* g, int* b, float hue, float sat, float val);

namespace Detail {

// The three sums of RGBintoYUV for one pixel.
inline float lumaOf(float r, float g, float b) { return 0.299f * r + 0.587f * g + 0.114f * b; }
inline float chromaUOf(float r, float g, float b) { return -0.16874f * r - 0.33126f * g + 0.5f * b; }
inline float chromaVOf(float r, float g, float b) { return 0.5f * r - 0.41869f * g - 0.08131f * b; }

// Rounded half up (floor(x + 0.5)) and held within 0..255.
int roundToByte(float x);
// Truncated toward zero and held within 0..255.
int truncToByte(float x);

// The colour output of one pixel: paper tone y with chroma u, v, then, when
// `saturation` > 0, the saturation raised by saturation * 0.0002 * sat of
// what is left to 100. Writes red, green, blue.
void colourFromPaper(float y, float u, float v, float saturation, unsigned char* rgb);

} // namespace Detail
} // namespace Norvo
