// SPDX-License-Identifier: Apache-2.0
// The four tunes. Each is four bars in its own key and tempo: the menu's easy G major, the drive's
// pushing A minor, the complete screen's C major fanfare and the fail screen's slow D minor.
#include "platform/audio/music_score.h"

namespace bd::synth {

const std::vector<Tune>& tunes() {
  static const std::vector<Tune> all{
      {"music_menu",
       96.0f,
       {{55}, {52, true}, {48}, {50}},  // G - Em - C - D
       {{74, 0, 1},    {71, 1, 0.5f},    {74, 1.5f, 0.5f}, {79, 2, 1.5f},   {78, 3.5f, 0.5f},
        {76, 4, 1},    {74, 5, 0.5f},    {71, 5.5f, 0.5f}, {67, 6, 1},      {71, 7, 1},
        {72, 8, 0.5f}, {76, 8.5f, 0.5f}, {79, 9, 1},       {76, 10, 1},     {72, 11, 0.5f},
        {74, 11.5f, 0.5f}, {69, 12, 1},  {74, 13, 0.5f},   {76, 13.5f, 0.5f}, {78, 14, 1},
        {69, 15, 1}},
       "r.....r.f.......",
       "x.......x.......",
       "....x.......x...",
       "x.x.x.x.x.x.x.x.",
       LeadSound::Pluck},
      {"music_drive",
       128.0f,
       {{57, true}, {53}, {48}, {55}},  // Am - F - C - G
       {{69, 0, 0.5f},   {72, 0.5f, 0.5f},  {76, 1, 0.75f},   {74, 1.75f, 0.25f}, {72, 2, 0.5f},
        {76, 2.5f, 0.5f}, {81, 3, 1},       {81, 4, 0.5f},    {79, 4.5f, 0.5f},   {77, 5, 1},
        {72, 6, 0.5f},   {77, 6.5f, 0.5f},  {81, 7, 1},       {79, 8, 0.75f},     {76, 8.75f, 0.25f},
        {72, 9, 0.5f},   {76, 9.5f, 0.5f},  {79, 10, 1},      {84, 11, 1},        {83, 12, 0.75f},
        {79, 12.75f, 0.25f}, {74, 13, 0.5f}, {79, 13.5f, 0.5f}, {71, 14, 1},     {74, 15, 0.5f},
        {76, 15.5f, 0.5f}},
       "r.r.r.o.r.r.r.o.",
       "X...x...X...x...",
       "....X.......X...",
       "X.x.X.x.X.x.X.x.",
       LeadSound::Square},
      {"music_complete",
       112.0f,
       {{48}, {53}, {55}, {48}},  // C - F - G - C
       {{67, 0, 0.5f},  {72, 0.5f, 0.5f}, {76, 1, 0.5f},    {79, 1.5f, 1.5f}, {76, 3, 0.5f},
        {79, 3.5f, 0.5f}, {81, 4, 1.5f},  {77, 5.5f, 0.5f}, {72, 6, 1},       {77, 7, 1},
        {79, 8, 0.5f},  {83, 8.5f, 0.5f}, {86, 9, 1.5f},    {83, 10.5f, 0.5f}, {79, 11, 1},
        {84, 12, 3},    {79, 15, 0.5f},   {76, 15.5f, 0.5f}},
       "r...f...r...o.f.",
       "X.....x.X.......",
       "....X.......X.xx",
       "x.x.x.x.x.x.x.x.",
       LeadSound::Brass},
      {"music_fail",
       84.0f,
       {{50, true}, {46}, {43, true}, {45}},  // Dm - Bb - Gm - A
       {{81, 0, 1.5f}, {77, 1.5f, 0.5f}, {76, 2, 1}, {74, 3, 1}, {74, 4, 1}, {77, 5, 1}, {70, 6, 2},
        {70, 8, 1},    {69, 9, 1},       {67, 10, 1.5f}, {70, 11.5f, 0.5f}, {69, 12, 1}, {73, 13, 1},
        {76, 14, 1},   {73, 15, 1}},
       "r.......r...f...",
       "x.........x.....",
       "........x.......",
       "x...x...x...x...",
       LeadSound::Flute},
  };
  return all;
}

const Tune* tune(std::string_view name) {
  for (const Tune& t : tunes())
    if (t.name == name) return &t;
  return nullptr;
}

}  // namespace bd::synth
