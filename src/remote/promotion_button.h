#pragma once
// SPDX-License-Identifier: Apache-2.0
// The promotion button: a zip archive of promotion pictures, named after this game's package
// identifier, is downloaded from a configured base URL into <data>/CP Plugin/, unpacked (under the
// net folder's archive rules, swapped in whole), refreshed about weekly, and a button in the menus
// shows one of its pictures; a tap opens the store page of the game whose package identifier is
// the picture's file name.
//   CPPluginInitializer — the downloader (one, surviving scene loads)
//   UpdateManager       — the weekly refresh, on the downloader's object
//   CPPlugin            — one per promotion button
#include "platform/core/action_list.h"
#include "platform/core/instance_ref.h"
#include "platform/core/registry.h"
#include "platform/services/poll_timer.h"
#include "platform/ui/ui.h"

#include <memory>
#include <string>
#include <vector>

namespace bd {

class UpdateManager : public Behaviour {
 public:
  ActionList redownload;  // run when a refresh is due (wired to DeleteAndRedownload)
  int date = 0;           // today's day of the month
  int month = 0;          // today's month, 1 to 12

  void CheckForDayUpdate();
  void CheckMonthChange();
  void CheckForUpdate();
  void RedownloadFile();
  void UpdateDailyCounter();
  static void describe(TypeBuilder<UpdateManager>& t);
};

// Days from the stored refresh day W to today's day of the month: across the turn of a month
// the previous month's length counts, so a refresh comes at most a week after the last one.
int daysSinceRefresh(int today, int stored, int month, int year);
int daysInMonth(int month, int year);

class CPPluginInitializer : public Behaviour {
 public:
  static inline InstanceRef<CPPluginInitializer> instance;  // the downloader kept for the run
  Ref<UpdateManager> updateManager;
  std::string bundleID;
  std::string downloadDirectoryPath;
  std::string fileToDownLoadPath;
  std::string downloadedFilePath;
  std::string baseURL = "promotion/";  // ends in "/"; relative to the services server unless absolute
  bool loadInSequence = false;
  float timeToRecheckInSecondsIfDownloadFails = 60.0f;
  bool downloadedSuccessfully = false;

  void InitiaLizeDirectories();
  void DeleteAndRedownload();
  Routine DownloadAndSaveZip(float loadTime);

  void onCreate() override;
  void onActivate() override;
  void onDestroy() override;
  static void describe(TypeBuilder<CPPluginInitializer>& t);

 private:
  std::unique_ptr<PollTimer> m_retries;  // the waits between failed downloads
};

// A package identifier: letters, digits and underscores in two or more dot-separated parts, each
// starting with a letter. Only such a name becomes a store link.
bool isPackageIdentifier(const std::string& id);

class CPPlugin : public Behaviour {
 public:
  Ref<UpdateManager> updateManager;
  Ref<SceneObject> adButton;
  Ref<RawImage> adImage;
  std::vector<std::string> fileNames;
  int random = 0;
  bool filesLoadedAndReady = false;
  std::string storeLink = "https://busdrive.example.org/store/details?id=";  // followed by the identifier

  void InitializeImages();
  void GetFileNames();
  void LoadImage();
  std::shared_ptr<Texture2D> LoadTexture(const std::string& path);
  void OpenURL();
  void ShowAdButton();
  void HideAdButton();

  void onCreate() override;
  void onActivate() override;
  void onDeactivate() override;
  static void describe(TypeBuilder<CPPlugin>& t);

 private:
  Routine ShowButton();
};

}  // namespace bd
