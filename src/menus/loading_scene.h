#pragma once
// SPDX-License-Identifier: Apache-2.0
// The loading screen: it loads the next scene in build order (the gameplay scene) asynchronously
// and its FillBar shows the load's progress, 0 to 1, until the loaded scene takes over.
#include "platform/core/registry.h"

namespace bd {

class Image;
class Text;

class LoadingScene : public Behaviour {
 public:
  Ref<Image> FillBar;        // a filled image
  Ref<Text> ProgressText;    // "Loading 90%" (may be empty)

  void onFirstActive() override;
  static void describe(TypeBuilder<LoadingScene>& t);

 private:
  Routine load();
  void show(float progress);
};

}  // namespace bd
