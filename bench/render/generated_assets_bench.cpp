// SPDX-License-Identifier: Apache-2.0
// Load-time cost of the generated art and sounds: every texture, every sky (256-pixel faces) and
// every clip, made once each as the game does on first use.
#include <benchmark/benchmark.h>

#include "platform/audio/clip_synth.h"
#include "platform/render/generated_art.h"

namespace {

void BM_MakeTexture(benchmark::State& state) {
  const std::string& name = bd::art::textureNames()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(name);
  for (auto _ : state) {
    bd::Picture img;
    bd::art::makeTexture(name, img);
    benchmark::DoNotOptimize(img.rgba.data());
  }
}

void BM_MakeSky(benchmark::State& state) {
  const std::string& name = bd::art::skyNames()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(name);
  for (auto _ : state) {
    bd::CubemapPicture sky;
    bd::art::makeSky(name, sky, 256);
    benchmark::DoNotOptimize(sky.faces[0].rgba.data());
  }
}

void BM_MakeClip(benchmark::State& state) {
  const std::string& name = bd::synth::clips()[static_cast<std::size_t>(state.range(0))].name;
  state.SetLabel(name);
  for (auto _ : state) {
    bd::PcmClip clip;
    bd::synth::make(name, clip);
    benchmark::DoNotOptimize(clip.samples.data());
  }
}

BENCHMARK(BM_MakeTexture)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeSky)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeClip)->DenseRange(0, static_cast<int>(bd::synth::clips().size()) - 1)->Unit(benchmark::kMillisecond);

}  // namespace

