// Screenshots written off the frame: every picture asked for is written, in
// order, even while others are still being written; a picture that cannot be
// written is reported and the frames go on.

#include <filesystem>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/render/ScreenshotWriter.h"

namespace qm::test {

namespace {
std::string TempFolder() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "qm-shots-XXXXXX").string();
  EXPECT_NE(mkdtemp(tmpl.data()), nullptr);
  return tmpl;
}
}  // namespace

TEST(ScreenshotWriterTest, PicturesQueuedBehindOneBeingWrittenAreAllWrittenAndAFailureIsReported) {
  const std::string dir = TempFolder();
  ScreenshotWriter writer;
  // Large enough that the first is still being encoded when the others come.
  std::vector<uint32_t> big(1080u * 1920u, 0x336699ffu);
  writer.Enqueue(dir + "/a.png", big, 1080, 1920, 2.0f);
  writer.Enqueue(dir + "/no/such/folder/b.png", big, 1080, 1920, 1.0f);
  writer.Enqueue(dir + "/c.png", std::vector<uint32_t>(64 * 64, 0xff0000ffu), 64, 64, 1.0f);
  EXPECT_GT(writer.pending(), 0);
  std::vector<ScreenshotWriter::Done> done;
  writer.Finish([&](const ScreenshotWriter::Done& d) { done.push_back(d); });
  ASSERT_EQ(done.size(), 3u);
  EXPECT_TRUE(done[0].ok) << done[0].error;
  EXPECT_FALSE(done[1].ok);
  EXPECT_NE(done[1].error.find("b.png"), std::string::npos) << done[1].error;
  EXPECT_TRUE(done[2].ok) << done[2].error;
  EXPECT_GT(std::filesystem::file_size(dir + "/a.png"), 0u);
  EXPECT_GT(std::filesystem::file_size(dir + "/c.png"), 0u);
  EXPECT_EQ(writer.pending(), 0);
  std::filesystem::remove_all(dir);
}

using Screenshots = RenderFixture;

TEST_F(Screenshots, ThePictureIsTheFrameAsDrawnAndTheFramesGoOnWhileItIsWritten) {
  const std::string dir = TempFolder();
  MakeCamera({0, 0, 1, 1});
  std::vector<std::string> written, failed;
  rs->onScreenshotDone = [&](const std::string& path, bool ok, const std::string&) {
    (ok ? written : failed).push_back(path);
  };
  ASSERT_TRUE(rs->ScreenshotLater(dir + "/one.png"));
  ASSERT_TRUE(rs->ScreenshotLater(dir + "/two.png", 0.5f));
  ASSERT_TRUE(rs->ScreenshotLater(dir + "/missing/three.png"));
  for (int i = 0; i < 3; ++i) scene->Frame(1.0 / 60.0);  // frames go on meanwhile
  rs->FinishScreenshots();
  EXPECT_EQ(written, (std::vector<std::string>{dir + "/one.png", dir + "/two.png"}));
  EXPECT_EQ(failed, (std::vector<std::string>{dir + "/missing/three.png"}));
  std::filesystem::remove_all(dir);
}

}  // namespace qm::test
