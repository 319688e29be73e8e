#include "reporter/delivery/attachment_folder.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/private_folder.h"
#include "platform/system_lists.h"
#include "support/scoped_temp_dir.h"

namespace {

namespace Delivery = Reporter::Delivery;

// Another copy starting while this one uploads must leave this one's copies alone, or the case
// reaches the tracker without its report; what ended copies left goes. The folder is the test
// program's own, which other runs of this test may share: what the test puts there for other
// processes carries this process's id.
TEST(AttachmentFolder, AStartRemovesOnlyWhatNoRunningProcessHolds) {
  const std::string own = Delivery::ReporterTemporaryFolder();
  ASSERT_FALSE(own.empty());
  const std::string shared = Delivery::ReporterTemporaryFolderPath();
  ASSERT_EQ(own.rfind(shared, 0), 0u) << own;
  const std::string id = std::to_string(Platform::CurrentProcessId());
  const auto inShared = [&](const std::string& name) { return shared + "/" + name + "-" + id; };
  TestSupport::WriteFile(own + "/bugreport.txt", "mine");
  // Another running copy, which holds its lock file.
  const std::string running = inShared("running");
  TestSupport::MakeDirectory(running);
  TestSupport::WriteFile(running + "/bugreport.txt", "theirs");
  auto held = Platform::File::Open(running + ".held", Platform::File::Mode::CreateAlwaysReadWrite);
  ASSERT_TRUE(held);
  // An ended copy, one that ended before it made its folder, and an older version's copy.
  const std::string ended = inShared("ended");
  TestSupport::MakeDirectory(ended);
  TestSupport::WriteFile(ended + "/bugreport.txt", "old");
  TestSupport::WriteFile(ended + ".held", "");
  TestSupport::WriteFile(inShared("early") + ".held", "");
  TestSupport::WriteFile(inShared("bugreport.txt"), "older version");

  Delivery::RemoveAbandonedReporterFolders();

  EXPECT_EQ(TestSupport::ReadFile(own + "/bugreport.txt"), "mine");
  EXPECT_TRUE(Platform::FileExists(own + ".held"));
  EXPECT_EQ(TestSupport::ReadFile(running + "/bugreport.txt"), "theirs");
  EXPECT_TRUE(Platform::FileExists(running + ".held"));
  for (const std::string& gone :
       {ended, ended + ".held", inShared("early") + ".held", inShared("bugreport.txt")}) {
    EXPECT_FALSE(Platform::FileExists(gone) || Platform::DirectoryExists(gone)) << gone;
  }

  // Emptied between two exceptions, and made anew for the next upload.
  Delivery::EmptyReporterTemporaryFolder();
  EXPECT_FALSE(Platform::DirectoryExists(own));
  EXPECT_EQ(Delivery::ReporterTemporaryFolder(), own);
  EXPECT_TRUE(Platform::ListDirectory(own).empty());

  Delivery::EmptyReporterTemporaryFolder();
  held->Close();
  EXPECT_TRUE(Platform::RemoveFolderTree(running));
  (void)Platform::DeleteOneFile(running + ".held");
}

}  // namespace
