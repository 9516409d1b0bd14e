#pragma once
// The control of the certificate-authority libraries of the maker's signing
// framework: it lists the libraries installed under the machine key
// "\Software\Qorn\Dca" whose file lies in DCAPath, and loads none of them.
// DCAPath stands for the system folder's "DCA/": the program folder's
// "DCA/" here, each library N looked for as "DCA/N/libN.so".
#include "helpers/Exception.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A failure of a DCA operation: the operation index (0 to 13) and the code.
class EDCACtrl : public Exception {
public:
    EDCACtrl(uint8_t index, int32_t code);
    uint8_t Index() const { return index_; }
    int32_t Code() const { return code_; }

private:
    uint8_t index_;
    int32_t code_;
};

// The message of an operation index and code.
std::string DCAErrorText(int index, int32_t code);

class TDCACtrl;

// A byte buffer that would be handed to a DCA library under its index (0:
// never handed). The bytes are always the program's own: no library is ever
// loaded to allocate any.
class TDCAParamRecord {
public:
    // Index 0 and cleared, as every buffer starts.
    explicit TDCAParamRecord(TDCACtrl& owner);
    TDCAParamRecord(const TDCAParamRecord&) = delete;
    TDCAParamRecord& operator=(const TDCAParamRecord&) = delete;

    // Fired after each change.
    std::function<void()> OnChange;

    int Index() const { return index_; }
    TDCACtrl& Owner() const { return owner_; }
    const std::vector<uint8_t>& Data() const { return data_; }
    size_t Length() const { return data_.size(); }

    // Takes the bytes, then Changed.
    void SetData(std::vector<uint8_t> bytes);
    // Drops the bytes (the program's own, so nothing can fail here).
    void Release();
    // Hands the buffer to a loaded library (index above 0), then OnChange.
    void Changed();
    // Release, then Changed.
    void Clear();

private:
    friend class TDCACtrl;
    TDCACtrl& owner_;
    int index_ = 0;
    std::vector<uint8_t> data_;
};

class TDCACtrl {
public:
    static constexpr size_t BufferCount = 15;

    // DCAPath from the program folder; an empty folder raises EDCACtrl (13,
    // -1). The buffers are made, then Refresh runs.
    explicit TDCACtrl(const std::string& programDir);
    // Close; a failure there is dropped, as nothing can take it any more.
    ~TDCACtrl();
    TDCACtrl(const TDCACtrl&) = delete;
    TDCACtrl& operator=(const TDCACtrl&) = delete;

    // Lists the sub-keys of "\Software\Qorn\Dca" whose library file exists;
    // a sub-key that is no plain name is left out, a missing key gives none.
    void Refresh();
    const std::vector<std::string>& Items() const { return items_; }
    const std::string& DCAPath() const { return dcaPath_; }
    // No library is ever loaded.
    bool Loaded() const { return false; }
    // Handing a buffer under an index needs a loaded library: EDCACtrl (13, -4).
    void SetParam(const TDCAParamRecord& buffer, int index);
    // Clears every buffer but the common area (which only a loaded library's
    // closing clears); false.
    bool Close();

    // The fifteen buffers: indexes 6, 5, 4, 3, 1 and 2 first, then the common
    // area passed with every buffer, then eight without index.
    TDCAParamRecord& Buffer(size_t position) { return *buffers_.at(position); }
    TDCAParamRecord& CommonArea() { return *buffers_[CommonAreaPosition]; }

private:
    static constexpr size_t CommonAreaPosition = 6;
    std::string dcaPath_;
    std::vector<std::string> items_;
    std::vector<std::unique_ptr<TDCAParamRecord>> buffers_;
};
