#pragma once
// SPDX-License-Identifier: Apache-2.0
// The game's sound: clips synthesised as PCM by name (ClipLibrary), and the output device with its
// voices, one-shots and the engine voice whose pitch follows the revs (AudioDevice). Without a
// sound device everything keeps working silently and still tracks what is playing.
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/clip_library.h"
#include "platform/audio/engine_voice.h"
