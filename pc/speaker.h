// The PC speaker.
#pragma once

#include <cstdint>

// A square wave of hz for ticks timer ticks. Requests queue: a request waits
// only until the tone before it has ended, then returns while its own sounds.
void SpeakerTone(int16_t hz, int16_t ticks);
