#pragma once
// SPDX-License-Identifier: Apache-2.0
// SavesPanel, on the settings panel: Export writes the whole progress to the saves file in the
// data folder ("saves/progress.json"), Import reads it back once all of it is checked, keeping
// the progress it replaces as a backup beside it (progress/progress_transfer.h). The status label
// says what happened, or why nothing did. After an import the menu takes the loaded choices (the
// driving input, the driving keys) at once.
#include "platform/core/registry.h"
#include "platform/ui/ui.h"

#include <string>

namespace bd {

class SavesPanel : public Behaviour {
 public:
  Ref<Text> status;
  Ref<Text> fileText;  // shows where the saves file is

  void Export();
  void Import();
  const std::string& lastMessage() const { return m_message; }

  void onActivate() override;
  static void describe(TypeBuilder<SavesPanel>& t);

 private:
  void say(const std::string& message);
  std::string m_message;
};

}  // namespace bd
