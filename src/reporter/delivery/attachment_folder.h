#pragma once

#include <string>

// Where uploads keep their copies of the attachments. Every running copy of the program, and
// every program of the same name, shares one private folder named after the program. Inside
// it each process has a folder of its own, named after its id and held, while the process
// lives, by an open lock file beside it: a start clears only what ended processes left, and
// never takes the copies from under another process's upload.
namespace Reporter::Delivery {

// The shared private folder: the program's name without extension and ".Exvora", in the
// system's temporary folder (else the user's application data), whether or not it exists;
// "" when there is no place for it.
std::string ReporterTemporaryFolderPath();

// This process's own folder in it, made and held on first use; "" when it cannot be had for
// this user alone.
std::string ReporterTemporaryFolder();

// Removes everything this process keeps there; the next use makes its folder anew.
void EmptyReporterTemporaryFolder();

// Removes whatever in the shared folder belongs to no running process: the folders of ended
// ones, killed ones included, and the loose copies of versions that kept no folders.
void RemoveAbandonedReporterFolders();

}  // namespace Reporter::Delivery
