/*
 * Builds file paths for the delivery: joins a folder and a name, takes a path's file name, and
 * gives the running program's name without its extension.
 */
#include "reporter/delivery/paths.h"

#include "platform/path_style.h"
#include "platform/process.h"

namespace Reporter::Delivery {

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  // A folder already ending in either separator gets no second one.
  if (last == '/' || last == '\\') return folder + name;
  return folder + (Platform::NativePathStyle() == Platform::PathStyle::Windows ? '\\' : '/') + name;
}

std::string FileNameOf(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ProgramStem() {
  std::string name = FileNameOf(Platform::ExecutablePath());
  const auto dot = name.find_last_of('.');
  // dot > 0 keeps a name such as ".app" whole; "tool.exe" becomes "tool".
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace Reporter::Delivery
