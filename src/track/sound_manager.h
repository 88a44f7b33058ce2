#pragma once
// SPDX-License-Identifier: Apache-2.0
// Music and sound volumes: the persistent sound manager (menu, driving, complete and fail music,
// the button click, the bus's engine volume), the volume sliders, the click on buttons and the
// sources that follow the stored volumes.
#include "platform/audio/model/audio_model.h"
#include "platform/core/registry.h"
#include "platform/core/instance_ref.h"
#include "platform/ui/ui.h"

namespace bd {

enum class soundEnum { Music = 0, Audio = 1 };

class SoundManager : public Behaviour {
 public:
  static inline InstanceRef<SoundManager> instance;
  Ref<AudioSource> SoundSource;
  Ref<AudioSource> MusicSource;
  std::shared_ptr<AudioClip> ButtonClip;
  std::shared_ptr<AudioClip> Music;
  std::shared_ptr<AudioClip> GamePlayMusic;
  std::shared_ptr<AudioClip> LevelCompleteClip;
  std::shared_ptr<AudioClip> LevelFailClip;
  Ref<Slider> music_slider;
  Ref<Slider> sound_slider;

  static SoundManager* Instance();
  void ButtonPress();
  void MusicHandling(bool value);
  void SoundHandling(bool value);
  void LevelComplete();
  void LevelFail();
  void _Start();

  void onCreate() override;
  void onFrame() override;
  void onDestroy() override;
  static void describe(TypeBuilder<SoundManager>& t);
};

class SoundSlider : public Behaviour {
 public:
  soundEnum Slidertype = soundEnum::Music;
  Ref<SoundManager> SM;
  void ControlVolume();
  void onActivate() override;
  static void describe(TypeBuilder<SoundSlider>& t);
};

class ButtonSound : public Behaviour {
 public:
  void onFirstActive() override;
  static void describe(TypeBuilder<ButtonSound>& t);
};

class ApplySound : public Behaviour {
 public:
  soundEnum SoundType = soundEnum::Audio;
  bool OnlyInGamePlay = true;
  void onFrame() override;
  static void describe(TypeBuilder<ApplySound>& t);
};

void registerSoundTypes();

}  // namespace bd
