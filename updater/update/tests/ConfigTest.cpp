#include "updater/update/Config.h"
#include "updater/update/tests/UpdateFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(UpdateList, ReadsItemsInOrderAddsMissingChildrenAndSavesChanges) {
    TUpdateSandbox sandbox;
    sandbox.WriteFile("config.xml", "<?xml version=\"1.0\"?>\n<Nomira><Version> 105 </Version><VersionDate>1060518</VersionDate>"
                                    "<UpdateList><Name>a.dat</Name><Version>1.50</Version><VersionDate>1060518</VersionDate>"
                                    "<DownloadPath>https://h/a</DownloadPath><InstallPath>CSIDL_SYSTEM/</InstallPath><Action>D</Action></UpdateList>"
                                    "<UpdateList><Name>b.dat</Name></UpdateList></Nomira>");
    TUpdateListFile file;
    file.Load(sandbox.ProgramDir() + "config.xml");
    TXMLNomiraType root = GetNomira(file.Document());
    EXPECT_EQ(root.Version(), " 105 ");
    EXPECT_EQ(root.VersionDate(), "1060518");
    ASSERT_EQ(root.UpdateList().Count(), 2);
    TXMLUpdateListType first = root.UpdateList().Item(0);
    EXPECT_EQ(first.Name(), "a.dat");
    EXPECT_EQ(first.Version(), "1.50");
    EXPECT_EQ(first.DownloadPath(), "https://h/a");
    EXPECT_EQ(first.InstallPath(), "CSIDL_SYSTEM/");
    EXPECT_EQ(first.Action(), "D");
    TXMLUpdateListType second = root.UpdateList().Item(1);
    EXPECT_EQ(second.Name(), "b.dat");
    EXPECT_EQ(second.Action(), ""); // missing: read as empty and added
    EXPECT_THROW(root.UpdateList().Item(2), EConfigError);

    first.SetAction("X");
    file.Save();
    const std::string saved = sandbox.FileText("config.xml");
    EXPECT_NE(saved.find("<Action>X</Action>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<Action />"), std::string::npos) << saved;
    TUpdateListFile again;
    again.Load(sandbox.ProgramDir() + "config.xml");
    EXPECT_EQ(GetNomira(again.Document()).UpdateList().Item(0).Action(), "X");
    EXPECT_EQ(GetNomira(again.Document()).UpdateList().Item(1).Name(), "b.dat");
}

TEST(UpdateList, RefusesWhatIsNoList) {
    TUpdateSandbox sandbox;
    TUpdateListFile file;
    sandbox.WriteFile("noxml.xml", "<result_id=1");
    EXPECT_THROW(file.Load(sandbox.ProgramDir() + "noxml.xml"), EConfigError);
    EXPECT_THROW(file.Load(sandbox.ProgramDir() + "missing.xml"), EConfigError);
    sandbox.WriteFile("other.xml", "<Other/>");
    file.Load(sandbox.ProgramDir() + "other.xml");
    EXPECT_THROW(GetNomira(file.Document()), EConfigError);
    sandbox.WriteFile("nested.xml", "<Nomira><Version><x>1</x></Version></Nomira>");
    file.Load(sandbox.ProgramDir() + "nested.xml");
    EXPECT_THROW(GetNomira(file.Document()).Version(), EConfigError);
    EXPECT_EQ(GetNomira(file.Document()).UpdateList().Count(), 0);
}

} // namespace
