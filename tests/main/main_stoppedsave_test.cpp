#include <QFile>
#include <unistd.h>

#include "platform/UserFile.h"
#include "tests/main/MainFixture.h"
#include "tests/platform/UserFileFixture.h"

// The settings file shared by two program folders (a hard link, so it is rewritten in place), its save
// stopped part-way as a kill would stop it.
class StoppedSave : public MainFixture {
 protected:
  void SetUp() override {
    MainFixture::SetUp();
    ini = dir.path("Tolvernaxis.ini");
    old = "[SetUp]\r\nElectricPrice=31\r\n";
    userfiletest::writeBytes(ini, old);
    ASSERT_EQ(link(QFile::encodeName(ini).constData(), QFile::encodeName(dir.path("shared.ini")).constData()), 0);
  }
  void stopASave() {
    const QByteArray data = "; 保存中\r\n[SetUp]\r\nElectricPrice=99\r\n" + QByteArray(2000, ';');
    userfile::seam::stopSavesAfter(3000);  // the backup whole, the file part-way
    EXPECT_THROW(userfile::replace(ini, data), userfile::seam::Abandoned);
    userfile::seam::stopSavesAfter(-1);
    ASSERT_NE(userfiletest::readBytes(ini), old);
  }
  QString told() const {
    return "前回、" + ini + " の保存が途中で止まったため、ファイルを保存前の内容に戻しました。";
  }
  QString ini;
  QByteArray old;
  const userfiletest::CacheIn cache{dir.path("cache")};
};

TEST_F(StoppedSave, IsUndoneAtTheNextStartBeforeTheSettingsAreReadAndToldOnce) {
  stopASave();
  MainWindow& f = create();
  ASSERT_FALSE(script->shown.empty());
  EXPECT_EQ(script->shown[0].text, told());
  EXPECT_EQ(script->shown[0].caption, "警告");
  EXPECT_EQ(f.ElectricPrice, 31);
  EXPECT_EQ(userfiletest::readBytes(dir.path("shared.ini")), old);

  form.reset();
  script->shown.clear();
  create();
  for (const msg::Shown& s : script->shown) EXPECT_NE(s.text, told());
}

TEST_F(StoppedSave, IsUndoneBeforeTheNextSaveOfItsFile) {
  MainWindow& f = create();
  script->shown.clear();
  stopASave();
  f.ElectricPrice = 33;
  f.SaveSettings(ini);
  ASSERT_EQ(script->shown.size(), 1u);
  EXPECT_EQ(script->shown[0].text, told());
  EXPECT_TRUE(userfiletest::readBytes(dir.path("shared.ini")).contains("ElectricPrice=33"));
  EXPECT_TRUE(userfile::restoreInterruptedSaves().isEmpty());
}
