#pragma once
// CRC-32 of zlib and ZIP (reflected polynomial 0xEDB88320, preset 0xFFFFFFFF,
// result complemented): of byte buffers as 8 hex digits (TCRC32) and of a
// whole open file through a read-only mapping (TCRC32Calc).
#include "helpers/Exception.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

ZVR_DECLARE_EXCEPTION(ECRC32CalcError, Exception);
ZVR_DECLARE_EXCEPTION(EFileMappingError, Exception);

// The CRC-32 of bytes, continuing from the CRC-32 of the bytes before them.
uint32_t CRC32(std::string_view bytes, uint32_t previous = 0);

// A CRC-32 as exactly 8 upper-case hexadecimal digits.
std::string CRC32Text(uint32_t crc);

class TCRC32 {
public:
    static constexpr const char* Version = "2010008-001";
    // The CRC-32 of all bytes of the stream as 8 upper-case hex digits
    // ("00000000" for no bytes).
    std::string CalcStreamCRC(std::string_view stream) const;
};

// A read-only view of a whole open file. The file descriptor stays the
// caller's.
class TFileMapping {
public:
    // EFileMappingError "InvalidParams" for a descriptor < 0,
    // "CreateHandleError" when the file cannot be measured or is empty,
    // "MapViewError" when the view cannot be mapped.
    explicit TFileMapping(int fd);
    TFileMapping(const TFileMapping&) = delete;
    TFileMapping& operator=(const TFileMapping&) = delete;
    ~TFileMapping();

    std::string_view View() const { return {static_cast<const char*>(address_), size_}; }
    // Unmaps the view: EFileMappingError "UnmapViewError" when that fails.
    void Close();

private:
    void* address_ = nullptr;
    size_t size_ = 0;
};

// Hook of TCRC32Calc: fills up to size bytes at data, returns the count.
using TGetDataEvent = std::function<int(void* data, int size)>;

class TCRC32Calc {
public:
    static constexpr int DefaultBufferSize = 4096;
    static constexpr int MinBufferSize = 4096;
    static constexpr int MaxBufferSize = 1048576;

    TCRC32Calc();
    virtual ~TCRC32Calc() = default;

    // The CRC-32 of the whole file behind the open descriptor, from byte 0 to
    // its size, whatever its position. ECRC32CalcError "CRC Calc is Busy" when
    // called from inside a running calculation; EFileMappingError as
    // TFileMapping (an empty file gives "CreateHandleError").
    uint32_t CalcFileCRC(int fd);

    int BufferSize() const { return static_cast<int>(buffer_.size()); }
    // Values outside MinBufferSize..MaxBufferSize change nothing.
    void SetBufferSize(int value);
    const TGetDataEvent& OnGetData() const { return onGetData_; }
    void SetOnGetData(TGetDataEvent hook);
    // Raises ECRC32CalcError "CRC Calc is Busy" while a calculation runs.
    void CheckBusy() const;

    // Fills the buffer through OnGetData; 0 when no hook is set.
    virtual int GetData();
    const char* Buffer() const { return buffer_.data(); }
    virtual bool IsValidBufferSize(int value) const;

private:
    bool busy_ = false;
    TGetDataEvent onGetData_;
    std::vector<char> buffer_;
};
