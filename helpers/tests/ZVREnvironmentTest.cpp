/*
 * Checks the choice of the local address, the reading of version records and the wiping of
 * secrets. ChooseLocalIP takes two address lists, so its rules can be tested without depending on
 * the machine's network.
 */
#include "TestFolder.h"

#include "helpers/Exception.h"
#include "helpers/SecretText.h"
#include "helpers/VerCtrls.h"
#include "helpers/ZVREnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(LocalIP, ThePeerIsNeverToldALoopbackAddress) {
    // Of two usable addresses in the first list the later one wins.
    EXPECT_EQ(ChooseLocalIP({"10.0.0.5", "192.168.1.20"}, {"10.0.0.5"}), "192.168.1.20");
    // With only a loopback address in the first list, the first entry of the second list is taken.
    EXPECT_EQ(ChooseLocalIP({"127.0.1.1"}, {"192.168.1.20", "10.1.1.1"}), "192.168.1.20");
    EXPECT_EQ(ChooseLocalIP({"10.0.0.5", "127.0.1.1"}, {}), "10.0.0.5");
    EXPECT_EQ(ChooseLocalIP({}, {}), "172.20.20.20"); // the host name does not resolve
    std::string ip = GetLocalIP();
    EXPECT_FALSE(ip.starts_with("127.")) << ip;
}

TEST(VersionReader, AFileWithoutRecordReadsAsZero) {
    TestFolder folder;
    TVersionControl version;
    version.SetFileName(folder.Write("plain.txt", "no version here"));
    EXPECT_FALSE(version.HasRecord());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(version.GetVersionPart(i), 0);
    EXPECT_FALSE(version.HasFileFlag(0));
    EXPECT_EQ(GetVersionText(version), "0.00");
    EXPECT_EQ(GetVersionText3(version), "000.000");

    TVersionControl own; // this test program carries no record
    own.Loaded();
    EXPECT_FALSE(own.FileName().empty());
    EXPECT_FALSE(own.HasRecord());
}

TEST(VersionReader, AMissingFileRaisesTheSystemText) {
    TVersionControl version;
    try {
        version.SetFileName("/nonexistent/ZvrWin");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // The message names the file, so the path is part of the expected text.
        EXPECT_STREQ(e.what(), "無法讀取檔案\"/nonexistent/ZvrWin\"的版本資訊.");
    }
}

TEST(SecretText, HoldsTheSecretOnlyUntilCleared) {
    TSecretText pin("123456");
    EXPECT_EQ(pin.View(), "123456");
    EXPECT_STREQ(pin.CStr(), "123456");
    TSecretText moved = std::move(pin);
    // Moving must empty the source, or a second copy of the secret would outlive moved.Clear().
    EXPECT_TRUE(pin.Empty());
    EXPECT_EQ(moved.View(), "123456");
    moved.Clear();
    EXPECT_TRUE(moved.Empty());
    EXPECT_STREQ(moved.CStr(), "");

    char buffer[] = "card-pin";
    // sizeof counts the terminator too, so nine bytes are cleared and checked.
    WipeSecret(buffer, sizeof buffer);
    EXPECT_TRUE(std::all_of(std::begin(buffer), std::end(buffer), [](char c) { return c == 0; }));
}
