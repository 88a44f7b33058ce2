// SPDX-License-Identifier: Apache-2.0
#include "level/materials_handling.h"

namespace bd {

// Restyles a material in place, so objects drawn with it need no new reference. The shader is set
// after the copy so that the named one is what remains.
void applyMaterialLook(Material* actual, const Material* look, const std::string& shader) {
  if (!actual || !look) return;
  actual->copyPropertiesFrom(*look);
  actual->setShader(shader);
}

// Entries are handled independently: one with a missing material is skipped and the rest still
// change.
void MaterialsHandling::MaterialUpdate(int mode) {
  for (const TrackMaterialInfo& info : mat_info) {
    if (mode == 1) applyMaterialLook(info.actual_mat.get(), info.galaxy_mat.get(), info.galaxy_shader);
    else applyMaterialLook(info.actual_mat.get(), info.city_mat.get(), info.city_shader);
  }
}

void TrackMaterialInfo::describe(TypeBuilder<TrackMaterialInfo>& t) {
  t.field("actual_mat", &TrackMaterialInfo::actual_mat)
      .field("galaxy_mat", &TrackMaterialInfo::galaxy_mat)
      .field("galaxy_shader", &TrackMaterialInfo::galaxy_shader)
      .field("city_mat", &TrackMaterialInfo::city_mat)
      .field("city_shader", &TrackMaterialInfo::city_shader);
}

// Registering the operation by name is what lets scene actions call it.
void MaterialsHandling::describe(TypeBuilder<MaterialsHandling>& t) {
  t.field("mat_info", &MaterialsHandling::mat_info).op("MaterialUpdate", &MaterialsHandling::MaterialUpdate);
}

}  // namespace bd
