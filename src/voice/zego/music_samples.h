// Scaling captured music before it is mixed into the published stream.
#pragma once

#include <cstdint>

// Multiplies each whole signed 16-bit sample of `buffer` (`length` bytes, native byte order)
// by `factor`, truncating toward zero and saturating to the 16-bit range: a factor above 1
// clips loud music instead of wrapping it into noise. An odd last byte stays as it is.
void ScaleMusicSamples(uint8_t* buffer, int length, double factor);
