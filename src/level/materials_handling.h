#pragma once
// SPDX-License-Identifier: Apache-2.0
// The track's two looks: MaterialsHandling swaps the shared track materials between the galaxy look
// and the city look (scene actions call it, with 1 for the galaxy look and anything else for the
// city look). Because the materials are shared, everything drawn with them changes at once.
#include "platform/core/registry.h"
#include "platform/render/model/render_model.h"

#include <memory>
#include <string>
#include <vector>

namespace bd {

struct TrackMaterialInfo {
  std::shared_ptr<Material> actual_mat;  // the material the track objects are drawn with
  std::shared_ptr<Material> galaxy_mat;
  std::string galaxy_shader;
  std::shared_ptr<Material> city_mat;
  std::string city_shader;
  static void describe(TypeBuilder<TrackMaterialInfo>& t);
};

class MaterialsHandling : public Behaviour {
 public:
  std::vector<TrackMaterialInfo> mat_info;

  // 1: the galaxy look; any other value: the city look.
  void MaterialUpdate(int mode);
  static void describe(TypeBuilder<MaterialsHandling>& t);
};

// Gives `actual` every property of `look` and the shader of that name (none found: the renderer's
// visible fallback). Missing materials change nothing.
void applyMaterialLook(Material* actual, const Material* look, const std::string& shader);

}  // namespace bd
