#pragma once

#include <string>

// Path pieces the delivery builds its file names from, in the platform's own style.
namespace Reporter::Delivery {

// folder + the platform's separator + name; name alone when the folder is empty.
std::string JoinPath(const std::string& folder, const std::string& name);
// The file name after the last separator of either kind.
std::string FileNameOf(const std::string& path);
// The running program's file name without its extension.
std::string ProgramStem();

}  // namespace Reporter::Delivery
