// SPDX-License-Identifier: Apache-2.0
#include "track/sound_manager.h"

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/render/model/render_model.h"
#include "progress/data_storage.h"
#include "track/player.h"

namespace bd {

namespace {

// The audio source of the scene's main camera. While a scene is being brought up, objects later in
// it are not active yet, so this looks at the objects' own active flags.
AudioSource* mainCameraSource() {
  // A main camera settles the answer by itself: if its object carries no AudioSource, the search
  // below is not tried.
  if (Camera* cam = Camera::main()) return cam->object().getBehaviour<AudioSource>();
  for (Camera* cam : findObjectsOfType<Camera>(true)) {
    SceneObject* o = &cam->object();
    if (!o->compareTag("MainCamera") || o->destroyPending()) continue;
    bool shown = true;
    // Walks from the camera's object up to the root, so a camera whose own flag is on but whose
    // parent is switched off is passed over.
    for (SceneObject* p = o; p; p = p->parent()) shown = shown && p->activeSelf();
    if (shown) return o->getBehaviour<AudioSource>();
  }
  return nullptr;
}

}  // namespace

// Can be null when no manager is registered or found, so callers check the result.
SoundManager* SoundManager::Instance() { return instance.registeredOrFound(false); }

// Played on the main camera's source, not the music source. Without a clip or a source the press
// is silent.
void SoundManager::ButtonPress() {
  if (!ButtonClip) return;
  if (AudioSource* s = SoundSource.get()) s->PlayOneShot(ButtonClip);
}

// The stored volume is only read, so switching off does not lose the player's setting.
void SoundManager::MusicHandling(bool value) {
  if (AudioSource* m = MusicSource.get()) m->setVolume(value ? DataStorage::MusicVolume() : 0.0f);
}

// Acts on the player's vehicle, not on SoundSource; with no vehicle in play it does nothing.
void SoundManager::SoundHandling(bool value) {
  if (VehicleController* vc = track::playerVehicle()) vc->setAudioVolume(value ? DataStorage::SoundVolume() : 0.0f);
}

// Silences the bus only. The change of tune comes from onFrame, which reads the DataStorage flags.
void SoundManager::LevelComplete() {
  if (VehicleController* vc = track::playerVehicle()) vc->setAudioVolume(0.0f);
}

void SoundManager::LevelFail() {
  if (VehicleController* vc = track::playerVehicle()) vc->setAudioVolume(0.0f);
}

void SoundManager::onCreate() {
  // The first manager found is the one that lives for the run (normally the first created).
  if (!Instance()) instance = this;
  // Must follow the claim above: _Start compares Instance() with this object to choose between
  // staying across loads and leaving.
  _Start();
}

void SoundManager::_Start() {
  if (Instance() == this)
    object().keepAcrossLoads();
  else
    InstanceRef<SoundManager>::leave(*this);  // a duplicate brought by a newly loaded scene
  if (Slider* s = music_slider.get()) s->setValue(DataStorage::MusicVolume());
  if (Slider* s = sound_slider.get()) s->setValue(DataStorage::SoundVolume());
  // Replaces whatever the field held with the source on the manager's own object. Without one
  // there, onFrame never gets as far as choosing a tune.
  MusicSource = object().getBehaviour<AudioSource>();
  // May still be null here; onFrame repeats the lookup until a source is found.
  SoundSource = mainCameraSource();
  if (AudioSource* m = MusicSource.get()) {
    // The tune repeats until onFrame picks another. Playback is not started here but by onFrame's
    // isPlaying check.
    m->loop = true;
    m->setVolume(DataStorage::MusicVolume());
    m->setClip(Music);
  }
  if (AudioSource* s = SoundSource.get()) s->setVolume(DataStorage::SoundVolume());
}

// Works out tune and volume afresh each frame from the scene name and the DataStorage flags, so a
// pause, a level's end or a new stored volume takes effect without any event.
void SoundManager::onFrame() {
  // A duplicate that a newly loaded scene brought only set that scene's sources up; it is on its
  // way out and must not start a tune of its own.
  if (object().destroyPending()) return;
  // The manager is kept across scene loads while the camera belongs to a scene, so an empty
  // reference is looked up again.
  if (!SoundSource) SoundSource = mainCameraSource();
  AudioSource* music = MusicSource.get();
  if (!music) return;
  const float m = DataStorage::MusicVolume();
  // The menu tune at the full stored volume is the default for every active scene not named
  // "GamePlay".
  std::shared_ptr<AudioClip> clip = Music;
  float volume = m;
  const Scene* active = SceneManager::get().activeScene();
  if (active && active->name() == "GamePlay") {
    // An end tune needs exactly one of the two flags. With both clear or both set, the driving
    // music plays.
    const bool done = DataStorage::level_complete, failed = DataStorage::Level_Fail;
    if (done && !failed) {
      clip = LevelCompleteClip;
      // Half the stored volume: 0.8 gives 0.4. The fail tune keeps the full volume.
      volume = m * 0.5f;
    } else if (!done && failed) {
      clip = LevelFailClip;
    } else {
      clip = GamePlayMusic;
      // Driving music is lowered to two thirds and rises again in a pause: a stored 0.9 plays at
      // 0.6 while driving and at 0.9 while paused.
      volume = DataStorage::IsPause ? m : m / 1.5f;
    }
  }
  music->setClip(clip);  // a new clip starts from its beginning
  music->setVolume(volume);
  // Comes after setClip, so what starts is the tune just chosen.
  if (!music->isPlaying()) music->Play();
}

void SoundManager::onDestroy() {
  // Only the registered manager clears the reference; a departing duplicate must not unregister
  // the live one.
  if (instance == this) instance = nullptr;
}

void SoundSlider::onActivate() {
  // The live manager: a duplicate in the scene being loaded is about to remove itself.
  SM = SoundManager::Instance();
  Slider* slider = object().getBehaviour<Slider>();
  if (!slider) return;
  SoundManager* sm = SM.get();
  if (Slidertype == soundEnum::Audio) {
    // Hands this slider to the manager, because ControlVolume reads the manager's slider before
    // its own.
    if (sm) sm->sound_slider = slider;
    // Set without notifying: a handler left from an earlier activation would otherwise run
    // ControlVolume for a change the player did not make.
    slider->setValueWithoutNotify(DataStorage::SoundVolume());
  } else {
    if (sm) sm->music_slider = slider;
    slider->setValueWithoutNotify(DataStorage::MusicVolume());
  }
  // Activation can happen many times; removing the old handler first keeps it at one ControlVolume
  // call per change.
  slider->valueChanged.unsubscribe(this, "volume");
  slider->valueChanged.subscribe(this, "volume", [this](float) { ControlVolume(); });
}

// Stores the new value and also applies it at once to the matching source, for sound to the
// player's vehicle as well. Without a manager it still stores the value of the slider on this
// object.
void SoundSlider::ControlVolume() {
  SoundManager* sm = SM.get();
  Slider* own = object().getBehaviour<Slider>();
  if (Slidertype == soundEnum::Audio) {
    Slider* s = sm && sm->sound_slider ? sm->sound_slider.get() : own;
    if (!s) return;
    DataStorage::SoundVolume(s->value());
    if (sm)
      if (AudioSource* src = sm->SoundSource.get()) src->setVolume(s->value());
    if (VehicleController* vc = track::playerVehicle()) vc->setAudioVolume(s->value());
  } else {
    Slider* s = sm && sm->music_slider ? sm->music_slider.get() : own;
    if (!s) return;
    // onFrame derives the music volume from this stored value, so its lowering for driving or a
    // completed level is applied on top.
    DataStorage::MusicVolume(s->value());
    if (sm)
      if (AudioSource* src = sm->MusicSource.get()) src->setVolume(s->value());
  }
}

void ButtonSound::onFirstActive() {
  Button* b = object().getBehaviour<Button>();
  if (!b) return;
  // The manager is looked up at each click rather than captured here, so the button never holds on
  // to one that has since been destroyed.
  b->clicked.subscribe(this, "click", [] {
    if (SoundManager* sm = SoundManager::Instance()) sm->ButtonPress();
  });
}

void ApplySound::onFrame() {
  AudioSource* src = object().getBehaviour<AudioSource>();
  if (!src) return;
  // Music sources follow the stored volume all the time; OnlyInGamePlay has a say only for sounds.
  if (SoundType == soundEnum::Music) {
    src->setVolume(DataStorage::MusicVolume());
    return;
  }
  const bool over = DataStorage::level_complete || DataStorage::Level_Fail || DataStorage::IsPause;
  // Groups as (OnlyInGamePlay && over) ? 0 : volume, so a source with the switch off stays audible
  // through pauses and level ends.
  src->setVolume(OnlyInGamePlay && over ? 0.0f : DataStorage::SoundVolume());
}

void SoundManager::describe(TypeBuilder<SoundManager>& t) {
  t.field("SoundSource", &SoundManager::SoundSource)
      .field("MusicSource", &SoundManager::MusicSource)
      .field("ButtonClip", &SoundManager::ButtonClip)
      .field("Music", &SoundManager::Music)
      .field("GamePlayMusic", &SoundManager::GamePlayMusic)
      .field("LevelCompleteClip", &SoundManager::LevelCompleteClip)
      .field("LevelFailClip", &SoundManager::LevelFailClip)
      .field("music_slider", &SoundManager::music_slider)
      .field("sound_slider", &SoundManager::sound_slider)
      .op("ButtonPress", &SoundManager::ButtonPress)
      .op("MusicHandling", &SoundManager::MusicHandling)
      .op("SoundHandling", &SoundManager::SoundHandling)
      .op("LevelComplete", &SoundManager::LevelComplete)
      .op("LevelFail", &SoundManager::LevelFail);
}

void SoundSlider::describe(TypeBuilder<SoundSlider>& t) {
  t.field("Slidertype", &SoundSlider::Slidertype).field("SM", &SoundSlider::SM).op("ControlVolume", &SoundSlider::ControlVolume);
}

void ButtonSound::describe(TypeBuilder<ButtonSound>&) {}

void ApplySound::describe(TypeBuilder<ApplySound>& t) {
  t.field("SoundType", &ApplySound::SoundType).field("OnlyInGamePlay", &ApplySound::OnlyInGamePlay);
}

void registerSoundTypes() {
  Registry& r = Registry::get();
  // The numbers repeat those of soundEnum in the header and must change together with them.
  r.addEnum<soundEnum>("soundEnum", {{"Music", 0}, {"Audio", 1}});
  r.add<SoundManager>("SoundManager");
  r.add<SoundSlider>("SoundSlider");
  r.add<ButtonSound>("ButtonSound");
  r.add<ApplySound>("ApplySound");
}

}  // namespace bd
