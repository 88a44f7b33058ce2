// SPDX-License-Identifier: Apache-2.0
// A level's dressing for the chosen environment (LevelProperties) and the track's two looks
// (MaterialsHandling), on small scenes and in the gameplay scene.
#include "extras_fixture.h"

#include "level/level_properties.h"
#include "level/main_script.h"
#include "level/materials_handling.h"
#include "platform/core/scene_object.h"
#include "platform/render/model/render_model.h"
#include "platform/store/settings_store.h"
#include "progress/data_storage.h"

namespace bd::test {
namespace {

// Checks what the chosen environment does to a level, first on each behaviour alone and then in
// the real gameplay scene. The small scenes call the behaviours directly with a number; the last
// test only stores the environment, loads the scene and looks at the outcome, so it also covers
// the path from the stored choice to the props and the road's material.
class LevelDressingTest : public ExtrasTest {};

TEST_F(LevelDressingTest, EnvironmentsShowAndHideTheSpaceAndTheOtherProps) {
  struct Case {
    int env;
    bool space, props;  // shown afterwards; both start shown
  };
  // Env 2 hides the space group, 1 hides the other props and -1 hides both, while 0, 3 and 7 leave
  // both showing.
  for (const Case c : {Case{2, false, true}, Case{1, true, false}, Case{-1, false, false}, Case{0, true, true},
                       Case{3, true, true}, Case{7, true, true}}) {
    // Loaded again for every case, so that both groups start shown and a group hidden by one case
    // can't pass for the work of the next.
    load(R"({"objects": [{"name": "Level", "behaviours": [{"type": "LevelProperties",
          "fields": {"Space": "Level/Space", "OtherPorps": "Level/Props", "City": "Level/City"}}],
        "children": [{"name": "Space"}, {"name": "Props"}, {"name": "City"}]}]})");
    behaviour<LevelProperties>("Level").SetUpEnv(c.env);
    EXPECT_EQ(object("Level/Space").activeSelf(), c.space) << c.env;
    EXPECT_EQ(object("Level/Props").activeSelf(), c.props) << c.env;
    EXPECT_TRUE(object("Level/City").activeSelf()) << "the city group is left to the designers";
  }
  // Space hidden for env 2 and shown again for env 1; a missing reference changes nothing.
  load(R"({"objects": [{"name": "Level", "behaviours": [{"type": "LevelProperties", "fields": {"Space": "Level/Space"}}],
      "children": [{"name": "Space", "active": false}]}]})");
  // Env 1 is also the one that hides the other props, and this level names none, so the call has
  // to pass over the unset reference and still show the space.
  behaviour<LevelProperties>("Level").SetUpEnv(1);
  EXPECT_TRUE(object("Level/Space").activeSelf());
}

TEST_F(LevelDressingTest, TheTrackTakesTheGalaxyOrTheCityLookOnAllItsObjectsAtOnce) {
  load(R"({"materials": {
        "DressTrack": {"shader": "Standard", "color": [0.5, 0.5, 0.5, 1]},
        "DressGalaxy": {"shader": "Unlit", "color": [0.2, 0.1, 0.6, 1], "keywords": ["_EMISSION"], "floats": {"_Glow": 2}},
        "DressCity": {"shader": "Standard", "color": [0.4, 0.4, 0.42, 1]}},
      "objects": [
        {"name": "Looks", "behaviours": [{"type": "MaterialsHandling", "fields": {"mat_info": [{"actual_mat": "DressTrack",
           "galaxy_mat": "DressGalaxy", "galaxy_shader": "Track/Galaxy", "city_mat": "DressCity", "city_shader": "Track/City"}]}}]},
        {"name": "Road A", "behaviours": [{"type": "MeshRenderer", "fields": {"material": "DressTrack"}}]},
        {"name": "Road B", "behaviours": [{"type": "MeshRenderer", "fields": {"material": "DressTrack"}}]}]})");
  // This handle is kept through the whole test, to compare with what the renderers draw with after
  // each change of look.
  const auto track = Assets<Material>::find("DressTrack");
  EXPECT_EQ(track->color, Color(0.5f, 0.5f, 0.5f, 1)) << "nothing changes when the object is made";
  MaterialsHandling& looks = behaviour<MaterialsHandling>("Looks");
  struct Case {
    int mode;
    const char* shader;
    Color color;
    bool glows;
  };
  // The looks alternate, so each change has to undo the one before: a keyword or float left over
  // from the galaxy would show up in the city case after it. Mode 5 gets the city look just as 0
  // does.
  for (const Case c : {Case{1, "Track/Galaxy", {0.2f, 0.1f, 0.6f, 1}, true}, Case{0, "Track/City", {0.4f, 0.4f, 0.42f, 1}, false},
                       Case{1, "Track/Galaxy", {0.2f, 0.1f, 0.6f, 1}, true}, Case{5, "Track/City", {0.4f, 0.4f, 0.42f, 1}, false}}) {
    looks.MaterialUpdate(c.mode);
    for (const char* road : {"Road A", "Road B"}) {
      const Material& m = *behaviour<MeshRenderer>(road).material;
      // The look is written into the shared material itself. Giving the renderers another material
      // would fail here, even if its shader and colour were right.
      EXPECT_EQ(&m, track.get()) << "every object drawn with the shared material";
      // Stops the test when the shader is unset, as the next line reads its name.
      ASSERT_TRUE(m.shader) << c.mode;
      EXPECT_EQ(m.shader->name, c.shader);
      EXPECT_EQ(m.color, c.color);
      EXPECT_EQ(m.isKeywordEnabled("_EMISSION"), c.glows);
      EXPECT_EQ(m.hasFloat("_Glow"), c.glows) << "the look's properties replace the old ones";
    }
  }
  // A shader name the build does not have leaves the material on the renderer's visible fallback.
  looks.mat_info[0].city_shader = "Track/Cobbles";
  // The edited name takes effect on this call, so the entry is read at each update. The shader
  // reference ends up empty, while the material keeps the name that was asked for.
  looks.MaterialUpdate(0);
  EXPECT_FALSE(track->shader);
  EXPECT_EQ(track->shaderName, "Track/Cobbles");
}

TEST_F(LevelDressingTest, TheSpaceEnvironmentDressesTheLevelInTheGalaxyLook) {
  loadGameScene(0);
  struct Case {
    int env;
    const char* roadShader;
    bool space;
  };
  // The galaxy case comes first, so the two city cases after it would also reveal a road still
  // wearing the galaxy look.
  for (const Case c : {Case{1, "Track/Galaxy", true}, Case{0, "Track/City", false}, Case{2, "Track/City", false}}) {
    SCOPED_TRACE(c.env);
    SettingsStore::instance().setString("SimpleMode", "true");
    DataStorage::CurrentMode(0);
    // The environment is stored before the scene is loaded, because the test never calls the level
    // or the material behaviour itself; the scene has to pick the choice up on its own.
    DataStorage::Current_Env(c.env);
    DataStorage::current_level = 5;
    SceneManager::get().loadScene("GamePlay");
    frames(2);
    ASSERT_NE(MainScript::Instance(), nullptr);
    // Found by name again after each load instead of being kept from the scene before.
    EXPECT_EQ(Assets<Material>::find("Road")->shader->name, c.roadShader);
    EXPECT_EQ(object("Levels/Level 5/Space").activeSelf(), c.space);
    // In this level the two groups are opposites: env 1 shows the space alone, 0 and 2 the city
    // props alone. That differs from the small scene above, where env 0 ended with both groups
    // showing.
    EXPECT_EQ(object("Levels/Level 5/City Props").activeSelf(), !c.space);
  }
}

}  // namespace
}  // namespace bd::test
