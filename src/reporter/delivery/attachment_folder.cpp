#include "reporter/delivery/attachment_folder.h"

#include <mutex>
#include <optional>
#include <string_view>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/private_folder.h"
#include "platform/system_lists.h"
#include "reporter/delivery/paths.h"

namespace Reporter::Delivery {
namespace {

constexpr std::string_view kHoldSuffix = ".held";
// Another start may take a dead process's lock file while this one, under the same id, makes
// it anew; the next try finds the name free.
constexpr int kClaimTries = 3;

struct TOwnFolder {
  std::mutex mutex;
  std::optional<Platform::File> hold;  // open for the rest of the process's life
  std::string path;
};

// Never destroyed: a detached upload may still use it while the program exits.
TOwnFolder& Own() {
  static auto* own = new TOwnFolder;
  return *own;
}

bool IsHoldFile(const std::string& name) {
  return name.size() > kHoldSuffix.size() && name.ends_with(kHoldSuffix);
}

// The lock of an ended process, taken over so that nothing claims its name meanwhile; none
// while the process runs. A missing lock file counts as an ended process's.
std::optional<Platform::File> TakeOverHold(const std::string& holdFile, bool& running) {
  auto hold = Platform::File::Open(holdFile, Platform::File::Mode::OpenExistingReadWrite);
  running = !hold && Platform::FileExists(holdFile);
  if (!hold) return std::nullopt;
  return std::move(*hold);
}

void RemoveWithHold(const std::string& path, const std::string& holdFile) {
  bool running = false;
  auto hold = TakeOverHold(holdFile, running);
  if (running) return;
  (void)Platform::RemoveFolderTree(path);
  if (hold) {
    (void)Platform::DeleteOneFile(holdFile);
    hold->Close();
  }
}

bool Claim(TOwnFolder& own, const std::string& shared) {
  const std::string path = JoinPath(shared, std::to_string(Platform::CurrentProcessId()));
  const std::string holdFile = path + std::string(kHoldSuffix);
  for (int i = 0; i < kClaimTries && !own.hold; ++i) {
    auto hold = Platform::File::Open(holdFile, Platform::File::Mode::CreateAlwaysReadWrite);
    if (hold) own.hold.emplace(std::move(*hold));
  }
  if (!own.hold) return false;
  // What an ended process of the same id left is ours now.
  (void)Platform::RemoveFolderTree(path);
  own.path = path;
  return true;
}

}  // namespace

std::string ReporterTemporaryFolderPath() {
  return Platform::PrivateTemporaryFolderPath(ProgramStem() + ".Exvora");
}

std::string ReporterTemporaryFolder() {
  TOwnFolder& own = Own();
  std::lock_guard guard(own.mutex);
  if (own.path.empty()) {
    const std::string shared = ReporterTemporaryFolderPath();
    if (!Platform::MakePrivateFolder(shared) || !Claim(own, shared)) return {};
  }
  return Platform::MakePrivateFolder(own.path) ? own.path : std::string();
}

void EmptyReporterTemporaryFolder() {
  TOwnFolder& own = Own();
  std::lock_guard guard(own.mutex);
  if (!own.path.empty()) (void)Platform::RemoveFolderTree(own.path);
}

void RemoveAbandonedReporterFolders() {
  const std::string shared = ReporterTemporaryFolderPath();
  if (shared.empty()) return;
  const auto entries = Platform::ListDirectory(shared);
  for (const auto& entry : entries) {
    if (IsHoldFile(entry.name)) continue;
    const std::string path = JoinPath(shared, entry.name);
    RemoveWithHold(path, path + std::string(kHoldSuffix));
  }
  // Lock files whose process ended before it made its folder.
  for (const auto& entry : entries) {
    if (IsHoldFile(entry.name)) RemoveWithHold({}, JoinPath(shared, entry.name));
  }
}

}  // namespace Reporter::Delivery
