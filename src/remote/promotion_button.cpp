// SPDX-License-Identifier: Apache-2.0
#include "remote/promotion_button.h"

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/device/device.h"
#include "platform/net/archive.h"
#include "platform/net/picture.h"
#include "platform/net/web_request.h"
#include "platform/services/services_address.h"
#include "platform/store/settings_store.h"
#include "remote/picture_fit.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <regex>

namespace bd {
namespace fs = std::filesystem;

namespace {

// Keeps a folder of promotion pictures on disk and shows one of them on a button.
// CPPluginInitializer is the single downloader: when its archive is missing it fetches and
// installs it, trying again after failures, and when the archive is there it asks UpdateManager
// whether a refresh is due. UpdateManager counts days through the settings store and runs its
// redownload actions. CPPlugin reads the downloader's folder on activation, picks a picture in
// sequence or by chance, shows the button half a second later and turns the picture's file name
// into a store link on a tap.
constexpr const char* kSequenceKey = "adImageLoadSequence";
constexpr const char* kWeeklyKey = "weeklyUpdate";
constexpr const char* kCounterKey = "DailyCounter";

// The archive may be large; the button pictures are small.
const WebLimits kArchiveDownload{32u << 20, 120.0, 10.0};
const PictureLimits kButtonPicture{4u << 20, 2048, 2048u * 2048u};
// Reference pixels of the button's own colour left round its picture.
constexpr float kButtonFrame = 6.0f;

// The search starts over after each cut, so pieces that join into a new match go too: ".p.pngng"
// without ".png" ends with nothing left. `what` must not be empty, since an empty text is found
// every time and the loop would not end.
std::string removeAll(std::string s, const std::string& what) {
  for (auto at = s.find(what); at != std::string::npos; at = s.find(what)) s.erase(at, what.size());
  return s;
}

std::string withoutTrailingSlash(const std::string& p) {
  // A lone "/" is kept, so the root does not turn into an empty path.
  std::string s = p;
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

// ---- weekly refresh -------------------------------------------------------------------------------

int daysInMonth(int month, int year) {
  switch (month) {
    case 4: case 6: case 9: case 11: return 30;
    // A century is a leap year only when 400 divides it: 2000 gives 29 days, 2100 gives 28.
    case 2: return (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 29 : 28;
    default: return 31;
  }
}

int daysSinceRefresh(int today, int stored, int month, int year) {
  if (today >= stored) return today - stored;
  // A stored day above today's means the month has turned. Stored 26 and today 2 March 2023 give 2
  // + 28 - 26 = 4 days; on 5 March it is 7. January looks back to December of the year before.
  const int previous = month == 1 ? 12 : month - 1;
  return today + daysInMonth(previous, month == 1 ? year - 1 : year) - stored;
}

void UpdateManager::CheckForDayUpdate() {
  const std::tm now = Device::localTime();
  date = now.tm_mday;
  month = now.tm_mon + 1;
  SettingsStore& store = SettingsStore::instance();
  // The first run has no earlier refresh to count from, so it notes today as the last one, starts
  // the counter at 0 and asks for nothing in this call.
  if (!store.hasKey(kCounterKey)) {
    store.setInt(kCounterKey, 0);
    store.setInt(kWeeklyKey, date);
    return;
  }
  // CheckMonthChange may rewrite the stored day, so it has to run before CheckForUpdate reads it.
  CheckMonthChange();
  CheckForUpdate();
}

void UpdateManager::CheckMonthChange() {
  SettingsStore& store = SettingsStore::instance();
  const int w = store.getInt(kWeeklyKey);
  const int length = daysInMonth(month, Device::localTime().tm_year + 1900);
  const bool endOfMonth = month == 2 ? (w == 28 || w == 29) : w == length;
  if (endOfMonth) store.setInt(kWeeklyKey, 0);
}

void UpdateManager::CheckForUpdate() {
  // A refresh is due a week after the last one. By the plain difference of days of the month a
  // stored day from the 25th on never came round again (a 26 would need a 33rd), so across the
  // turn of a month the previous month's length counts.
  const int w = SettingsStore::instance().getInt(kWeeklyKey);
  if (date == w) return;
  if (daysSinceRefresh(date, w, month, Device::localTime().tm_year + 1900) < 7) return;
  RedownloadFile();
  // The day is noted once the redownload has been started, not when it is done; a download that
  // fails is repeated by the downloader's own routine, not by this check.
  SettingsStore::instance().setInt(kWeeklyKey, date);
}

void UpdateManager::RedownloadFile() {
  redownload.run();
  UpdateDailyCounter();
}

void UpdateManager::UpdateDailyCounter() {
  SettingsStore& store = SettingsStore::instance();
  // The counter runs from 0 to 6 and round again: 6 + 1 = 7 gives 0.
  store.setInt(kCounterKey, (store.getInt(kCounterKey) + 1) % 7);
  store.flush();
}

void UpdateManager::describe(TypeBuilder<UpdateManager>& t) {
  t.field("redownload", &UpdateManager::redownload)
      .field("date", &UpdateManager::date)
      .field("month", &UpdateManager::month)
      .op("CheckForDayUpdate", &UpdateManager::CheckForDayUpdate)
      .op("CheckMonthChange", &UpdateManager::CheckMonthChange)
      .op("CheckForUpdate", &UpdateManager::CheckForUpdate)
      .op("RedownloadFile", &UpdateManager::RedownloadFile)
      .op("UpdateDailyCounter", &UpdateManager::UpdateDailyCounter);
}

// ---- downloader -----------------------------------------------------------------------------------

void CPPluginInitializer::onCreate() {
  bundleID = Device::packageIdentifier();
  // Without an identifier no archive can be named, so the object leaves before it claims
  // `instance`; onActivate stops on the same condition.
  if (bundleID.empty()) {
    log::info("Please provice bundle id");
    return;
  }
  updateManager = object().getBehaviour<UpdateManager>();
  // A second downloader goes no further. onActivate compares itself with `instance`, so a copy
  // starts no download either.
  if (!instance.claimOrLeave(*this)) return;
  InitiaLizeDirectories();
}

void CPPluginInitializer::onDestroy() { instance.release(*this); }

void CPPluginInitializer::InitiaLizeDirectories() {
  const fs::path dir = Device::dataDirectory() / "CP Plugin";
  std::error_code ec;
  // A folder that already exists is no error, so this method can run again, as onActivate and
  // DeleteAndRedownload make it do.
  fs::create_directories(dir, ec);
  downloadDirectoryPath = dir.string() + "/";
  // With the default base and the identifier com.example.bus this asks for
  // promotion/com.example.bus.zip, and the local path ends in CP Plugin/com.example.bus.zip.
  fileToDownLoadPath = baseURL + bundleID + ".zip";
  downloadedFilePath = downloadDirectoryPath + bundleID + ".zip";
}

void CPPluginInitializer::onActivate() {
  InitiaLizeDirectories();
  if (bundleID.empty() || instance != this) return;
  std::error_code ec;
  // An archive on disk stands for an earlier install, so only the refresh check runs. This branch
  // does not set downloadedSuccessfully, which is why CPPlugin looks for the file as well.
  if (fs::exists(downloadedFilePath, ec)) {
    if (UpdateManager* u = updateManager.get()) u->CheckForDayUpdate();
  } else {
    startRoutine(DownloadAndSaveZip(0.0f));
  }
}

Routine CPPluginInitializer::DownloadAndSaveZip(float loadTime) {
  co_await waitSeconds(loadTime);
  // Without a server to ask (or with the network off) the request is refused at once, and says so.
  const std::string url = ServicesAddress::reachable() ? ServicesAddress::resolve(fileToDownLoadPath) : std::string();
  auto request = WebRequest::get(url, kArchiveDownload, ServicesAddress::cacheFolder());
  co_await waitFor(request);
  std::string failure;
  if (request->networkError || request->serverError) {
    failure = log::printable(request->errorText);
  } else {
    // Unpacked on a worker into a new folder, then swapped in whole for the download folder.
    auto install = installArchiveAsync(std::move(request->bytes), bundleID + ".zip",
                                       withoutTrailingSlash(downloadDirectoryPath));
    co_await waitFor(install);
    if (!install->result.ok) failure = "Promotion archive refused: " + log::printable(install->result.error);
  }
  // A failed request and a refused archive both end up here, so a damaged archive is fetched again
  // after a wait just as an unreachable one is.
  if (!failure.empty()) {
    log::error(failure);
    // The first retry comes after timeToRecheckInSecondsIfDownloadFails; each further failure
    // doubles the wait up to an hour, spread by ±20 % so that a million players who failed together
    // do not come back together.
    if (!m_retries) m_retries = std::make_unique<PollTimer>(PollTiming{0.0, timeToRecheckInSecondsIfDownloadFails, 3600.0, 0.2}, freshSeed());
    // The retry is a new routine that gets the wait as its loadTime, and this one ends. Of the
    // request only the server's own retry time is still needed; its bytes may have been moved into
    // the install.
    startRoutine(DownloadAndSaveZip(static_cast<float>(m_retries->afterFailure(request->retryAfterSeconds))));
    co_return;
  }
  if (m_retries) m_retries->afterSuccess();
  downloadedSuccessfully = true;
}

void CPPluginInitializer::DeleteAndRedownload() {
  std::error_code ec;
  // The folder is removed only when it holds the archive, and is made again at once. Without an
  // archive there is nothing to replace and the download simply starts.
  if (fs::exists(downloadedFilePath, ec)) {
    fs::remove_all(withoutTrailingSlash(downloadDirectoryPath), ec);
    InitiaLizeDirectories();
  }
  startRoutine(DownloadAndSaveZip(0.0f));
}

void CPPluginInitializer::describe(TypeBuilder<CPPluginInitializer>& t) {
  // The strings are the names by which fields and operations are looked up at run time, so their
  // spelling has to stay in step with whatever refers to them.
  t.field("updateManager", &CPPluginInitializer::updateManager)
      .field("bundleID", &CPPluginInitializer::bundleID)
      .field("downloadDirectoryPath", &CPPluginInitializer::downloadDirectoryPath)
      .field("fileToDownLoadPath", &CPPluginInitializer::fileToDownLoadPath)
      .field("downloadedFilePath", &CPPluginInitializer::downloadedFilePath)
      .field("baseURL", &CPPluginInitializer::baseURL)
      .field("loadInSequence", &CPPluginInitializer::loadInSequence)
      .field("timeToRecheckInSecondsIfDownloadFails", &CPPluginInitializer::timeToRecheckInSecondsIfDownloadFails)
      .field("downloadedSuccessfully", &CPPluginInitializer::downloadedSuccessfully)
      .op("InitiaLizeDirectories", &CPPluginInitializer::InitiaLizeDirectories)
      .op("DeleteAndRedownload", &CPPluginInitializer::DeleteAndRedownload);
}

// ---- promotion button -----------------------------------------------------------------------------

bool isPackageIdentifier(const std::string& id) {
  static const std::regex pattern("[A-Za-z][A-Za-z0-9_]*(\\.[A-Za-z][A-Za-z0-9_]*)+");
  // The length is tested first, so the pattern sees at most 255 characters, and regex_match has to
  // cover the whole name. com.example.bus passes; "bus" has one part and "com.2bus" a part
  // starting with a digit, so both fail.
  return id.size() <= 255 && std::regex_match(id, pattern);
}

void CPPlugin::onCreate() {
  updateManager = object().getBehaviour<UpdateManager>();
  // The button is taken to be the parent of the picture, in place of any adButton set before, and
  // stays hidden until ShowAdButton finds the pictures loaded.
  if (RawImage* img = adImage.get())
    if (Transform* parent = img->transform().parent()) adButton = parent->object();
  if (SceneObject* b = adButton.get()) b->setActive(false);
}

void CPPlugin::onActivate() {
  CPPluginInitializer* downloader = CPPluginInitializer::instance;
  std::error_code ec;
  // Tested once per activation: a download that ends later does not bring the button up until
  // InitializeImages is run again.
  if (downloader && (downloader->downloadedSuccessfully || fs::exists(downloader->downloadedFilePath, ec)))
    InitializeImages();
  else
    log::error("CP Plugin Not Initialized");
}

void CPPlugin::onDeactivate() { HideAdButton(); }

void CPPlugin::InitializeImages() {
  GetFileNames();
  const int count = static_cast<int>(fileNames.size());
  const CPPluginInitializer* downloader = CPPluginInitializer::instance;
  if (downloader && downloader->loadInSequence) {
    // One past the index stored last time, back to 0 at the end: with three pictures a stored 1
    // gives 2, and a stored 2 gives 3, which wraps to 0.
    random = SettingsStore::instance().getInt(kSequenceKey, 0) + 1;
    if (random >= count) random = 0;
  } else if (count > 0) {
    static std::mt19937 generator{std::random_device{}()};
    // The distribution needs a lower bound no higher than its upper one. With no pictures the
    // upper one would be -1, so that case has its own branch.
    random = std::uniform_int_distribution<int>(0, count - 1)(generator);
  } else {
    random = 0;
  }
  // Stored in both modes, so a later sequence carries on from the picture picked last, even by
  // chance.
  SettingsStore::instance().setInt(kSequenceKey, random);
  LoadImage();
}

void CPPlugin::GetFileNames() {
  const CPPluginInitializer* downloader = CPPluginInitializer::instance;
  if (!downloader) return;
  std::error_code ec;
  // With ec a missing folder gives an empty loop instead of an exception. The order of the entries
  // is unspecified, so the sequence follows the directory and not the names. Extensions must match
  // exactly; ".PNG" is passed over.
  for (const auto& entry : fs::directory_iterator(downloader->downloadDirectoryPath, ec)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".png" || ext == ".jpg") fileNames.push_back(entry.path().filename().string());
  }
}

void CPPlugin::LoadImage() {
  // Leaving here keeps filesLoadedAndReady as it was. While it is false, ShowAdButton and
  // HideAdButton do nothing and the button stays hidden.
  if (fileNames.empty() || !CPPluginInitializer::instance) return;
  // `random` is a registered field and may be set from elsewhere, so the index is held within the
  // list.
  const std::size_t i = static_cast<std::size_t>(std::clamp(random, 0, static_cast<int>(fileNames.size()) - 1));
  auto texture = LoadTexture(CPPluginInitializer::instance->downloadDirectoryPath + "/" + fileNames[i]);
  if (RawImage* img = adImage.get()) {
    img->texture = texture;
    if (texture) fitPictureToParent(img->object(), texture->width, texture->height, kButtonFrame);
  }
  filesLoadedAndReady = true;
  startRoutine(ShowButton());
}

std::shared_ptr<Texture2D> CPPlugin::LoadTexture(const std::string& path) {
  std::error_code ec;
  // On an error file_size gives the largest possible number, which is over the limit, so a file
  // whose size cannot be read ends as null too.
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) > kButtonPicture.maxBytes) return nullptr;
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DecodedPicture pic = decodePicture(bytes, kButtonPicture);
  if (!pic.ok) return nullptr;
  return Texture2D::fromPixels(fs::path(path).filename().string(), pic.width, pic.height, std::move(pic.rgba));
}

Routine CPPlugin::ShowButton() {
  co_await waitRealSeconds(0.5f);
  ShowAdButton();
}

void CPPlugin::ShowAdButton() {
  if (!filesLoadedAndReady) return;
  if (SceneObject* b = adButton.get()) b->setActive(true);
}

void CPPlugin::HideAdButton() {
  if (!filesLoadedAndReady) return;
  if (SceneObject* b = adButton.get()) b->setActive(false);
}

void CPPlugin::OpenURL() {
  // The same clamped index as in LoadImage, so the link belongs to the picture shown:
  // com.example.bus.png leads to storeLink followed by com.example.bus.
  std::string name = fileNames.empty() ? std::string()
                                       : fileNames[static_cast<std::size_t>(std::clamp(random, 0, static_cast<int>(fileNames.size()) - 1))];
  if (name.find(".png") != std::string::npos) name = removeAll(name, ".png");
  else if (name.find(".jpg") != std::string::npos) name = removeAll(name, ".jpg");
  else name.clear();
  // A name left empty, for want of pictures or of a known extension, fails here as well, as does
  // one with a hyphen or a space.
  if (!isPackageIdentifier(name)) {
    log::warn("CP Plugin: the picture's name is not a package identifier; no store page opened");
    return;
  }
  Device::openLink(storeLink + name);
}

void CPPlugin::describe(TypeBuilder<CPPlugin>& t) {
  t.field("updateManager", &CPPlugin::updateManager)
      .field("adButton", &CPPlugin::adButton)
      .field("adImage", &CPPlugin::adImage)
      .field("fileNames", &CPPlugin::fileNames)
      .field("random", &CPPlugin::random)
      .field("filesLoadedAndReady", &CPPlugin::filesLoadedAndReady)
      .field("storeLink", &CPPlugin::storeLink)
      .op("InitializeImages", &CPPlugin::InitializeImages)
      .op("GetFileNames", &CPPlugin::GetFileNames)
      .op("LoadImage", &CPPlugin::LoadImage)
      .op("OpenURL", &CPPlugin::OpenURL)
      .op("ShowAdButton", &CPPlugin::ShowAdButton)
      .op("HideAdButton", &CPPlugin::HideAdButton);
}

}  // namespace bd
