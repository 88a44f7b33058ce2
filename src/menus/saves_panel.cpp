// SPDX-License-Identifier: Apache-2.0
#include "menus/saves_panel.h"

#include "menus/main_menu.h"
#include "platform/input/game/key_bindings.h"
#include "platform/store/settings_store.h"
#include "progress/data_storage.h"
#include "progress/progress_transfer.h"

namespace bd {

// Runs at each activation: the path label is filled again and the status cleared, so the result of
// an earlier export or import does not linger.
void SavesPanel::onActivate() {
  if (Text* t = fileText.get()) {
    const auto file = progress_transfer::panelFile();
    t->text = file.empty() ? "There is no data folder to keep saves in" : "Saves file: " + file.string();
  }
  say("");
}

// The message is kept even when there is no status label, so lastMessage() still reports it.
void SavesPanel::say(const std::string& message) {
  m_message = message;
  if (Text* t = status.get()) t->text = message;
}

void SavesPanel::Export() { say(progress_transfer::exportTo(progress_transfer::panelFile()).message); }

void SavesPanel::Import() {
  const progress_transfer::Result r = progress_transfer::importFrom(progress_transfer::panelFile());
  say(r.message);
  // After a failed import the keys and the driving input in use stay as they are.
  if (!r.ok) return;
  // The bindings in memory are reloaded from the store before changed() is called, so whoever
  // reacts to it finds the imported keys.
  KeyBindings::current().load(SettingsStore::instance());
  KeyBindings::changed();
  if (MainMenu* menu = MainMenu::Instance()) menu->CarControl(DataStorage::DrivingSelection());
}

void SavesPanel::describe(TypeBuilder<SavesPanel>& t) {
  t.field("status", &SavesPanel::status)
      .field("fileText", &SavesPanel::fileText)
      .property("lastMessage", &SavesPanel::lastMessage)
      .op("Export", &SavesPanel::Export)
      .op("Import", &SavesPanel::Import);
}

}  // namespace bd
