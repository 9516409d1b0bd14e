// The control of the certificate-authority libraries: the libraries it
// lists, its parameter buffers and its error texts.
#include "identity/tests/ComTestHive.h"
#include "platform/components/DCADll.h"

#include "helpers/tests/TestFolder.h"
#include "platform/Registry.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {

// A library is listed when its registry key and its file DCA/<name>/lib<name>.so are both there.
// Of the three keys, HiCA and ".." have no such file, so TWCA remains alone. The file holds just
// "x", which shows that listing goes by presence and loads nothing.
TEST(DCAControl, ListsTheSubKeysWhoseLibraryIsThere) {
    ComTestHive hive;
    TestFolder program;
    EXPECT_TRUE(TDCACtrl(program.Dir()).Items().empty()) << "no key, no libraries";
    TRegistry registry(HKEY_LOCAL_MACHINE);
    for (const char* name :
         {"\\Software\\Qorn\\Dca\\TWCA", "\\Software\\Qorn\\Dca\\HiCA", "\\Software\\Qorn\\Dca\\.."})
        ASSERT_TRUE(registry.OpenKey(name, true));
    registry.CloseKey();
    program.Write("DCA/TWCA/libTWCA.so", "x");
    TDCACtrl control(program.Dir());
    EXPECT_EQ(control.DCAPath(), program.Dir() + "DCA/");
    EXPECT_EQ(control.Items(), std::vector<std::string>{"TWCA"});
    EXPECT_FALSE(control.Loaded());
    // Nothing has been loaded, so handing a parameter on raises, as does a control built with an
    // empty program folder.
    EXPECT_THROW(control.SetParam(control.Buffer(0), 6), EDCACtrl);
    EXPECT_THROW(TDCACtrl(""), EDCACtrl);
}

// The same code means different things by operation: -1 is an expired certificate for index 6, a
// missing system path for 13 and no text at all for 0 and 12. Codes without a text of their own,
// such as 5 for index 6, get the operation's "unknown reason" text.
TEST(DCAControl, ErrorTextsByOperationAndCode) {
    struct Case {
        int index;
        int32_t code;
        const char* text;
    } cases[] = {
        {0, -1, ""},
        {0, -9, "偵測時產生不明原因的失敗"},
        {1, -2, "無法配置足夠記憶體."},
        {3, -3, "該憑證檔案不是為本函式庫所認用或不是憑證檔案."},
        {4, -5, "憑證已被廢止."},
        {6, -7, "OCS Server 端連線錯誤."},
        {6, -1, "憑證過期."},
        {6, 5, "線上檢查有效性時產生不明原因的失敗"},
        {9, -4, "無法取出所加簽的本文."},
        {12, -1, ""},
        {13, -4, "DLL尚未啟動."},
        {13, -1, "無法取得系統路徑Windows\\System."},
        {14, -1, "DCA作業時產生不明原因的失敗"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DCAErrorText(c.index, c.code), c.text) << c.index << " " << c.code;
    EXPECT_STREQ(EDCACtrl(13, -4).what(), "DLL尚未啟動.");
    EXPECT_EQ(EDCACtrl(13, -4).Index(), 13);
}

// The control sits in an optional so that a test can destroy it early with reset() and then look
// at what its destruction did.
class DCABuffers : public ::testing::Test {
protected:
    // Comes first so that the registry already points into the temporary folder when control_ is
    // built, and still does while it is destroyed.
    ComTestHive hive_;
    TestFolder program_;
    std::vector<int> changes_; // before the control: its destruction still counts
    std::optional<TDCACtrl> control_{std::in_place, program_.Dir()};

    // Counts the change events of every buffer in changes_, from 0.
    void CountChanges() {
        changes_.assign(TDCACtrl::BufferCount, 0);
        for (size_t i = 0; i < TDCACtrl::BufferCount; ++i)
            control_->Buffer(i).OnChange = [this, i] { ++changes_[i]; };
    }
    // Bytes in every buffer, the change events counted from then on.
    void FillEveryBuffer() {
        // The counters start after the filling because SetData itself fires a change event.
        for (size_t i = 0; i < TDCACtrl::BufferCount; ++i)
            control_->Buffer(i).SetData({static_cast<uint8_t>(i), 0xFF});
        CountChanges();
    }
};

TEST_F(DCABuffers, FifteenEmptyBuffersSixOfThemIndexed) {
    std::vector<int> indexes;
    for (size_t i = 0; i < TDCACtrl::BufferCount; ++i) {
        TDCAParamRecord& buffer = control_->Buffer(i);
        indexes.push_back(buffer.Index());
        EXPECT_EQ(buffer.Length(), 0u) << i;
        EXPECT_EQ(&buffer.Owner(), &*control_);
    }
    // The first six buffers carry the indexes 6, 5, 4, 3, 1 and 2; the other nine carry 0,
    // beginning with the common area at position 6.
    EXPECT_EQ(indexes, (std::vector<int>{6, 5, 4, 3, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(&control_->CommonArea(), &control_->Buffer(6));
    EXPECT_THROW(control_->Buffer(TDCACtrl::BufferCount), std::out_of_range);
}

TEST_F(DCABuffers, SetClearAndReleaseTellTheirChanges) {
    CountChanges();
    TDCAParamRecord& buffer = control_->Buffer(0); // index 6: handed on only to a loaded library
    buffer.SetData({0x30, 0x82, 0x01});
    EXPECT_EQ(buffer.Data(), (std::vector<uint8_t>{0x30, 0x82, 0x01}));
    EXPECT_EQ(changes_[0], 1);

    buffer.Release();
    EXPECT_EQ(buffer.Length(), 0u);
    EXPECT_EQ(changes_[0], 1) << "a release alone tells nothing";

    buffer.SetData({0x01});
    buffer.Clear();
    EXPECT_EQ(buffer.Length(), 0u);
    // One event from the first SetData, none from Release, one from the second SetData and one
    // from Clear make 3.
    EXPECT_EQ(changes_[0], 3);
    buffer.Clear();
    EXPECT_EQ(changes_[0], 4) << "clearing an empty buffer is still a change";
    EXPECT_EQ(std::count(changes_.begin() + 1, changes_.end(), 0), 14) << "the other buffers were not touched";
}

TEST_F(DCABuffers, CloseClearsAllButTheCommonArea) {
    FillEveryBuffer();
    // No library is loaded here: Close() answers false and still clears the buffers.
    EXPECT_FALSE(control_->Close());
    for (size_t i = 0; i < TDCACtrl::BufferCount; ++i) {
        const bool common = i == 6;
        EXPECT_EQ(control_->Buffer(i).Length(), common ? 2u : 0u) << i;
        EXPECT_EQ(changes_[i], common ? 0 : 1) << i;
    }
}

TEST_F(DCABuffers, DestructionClosesAndSurvivesAFailingChangeEvent) {
    FillEveryBuffer();
    // Counts before it throws, so the counter shows that the event was reached even though the
    // listener failed.
    control_->Buffer(3).OnChange = [this] {
        ++changes_[3];
        throw std::runtime_error("listener failed");
    };
    EXPECT_THROW(control_->Close(), std::runtime_error) << "Close itself passes the failure on";
    // The explicit Close() has already counted events; zeroing leaves those of the destruction
    // alone.
    changes_.assign(TDCACtrl::BufferCount, 0);
    // The listener of buffer 3 throws again here. The exception must stay inside the destructor,
    // since one that leaves it ends the program. Buffer 0 counts one change whether or not the
    // failed Close() had emptied it, because clearing an empty buffer counts too.
    control_.reset();
    EXPECT_EQ(changes_[0], 1) << "the buffers were cleared as the control went";
    EXPECT_EQ(changes_[3], 1);
    EXPECT_EQ(changes_[6], 0) << "the common area is not cleared without a library";
}

} // namespace
