/*
 * Computes CRC-32 values with zlib and formats them as text. For a file, TCRC32Calc maps the whole
 * of it, runs the CRC over the view and unmaps it, so the file position plays no part. A busy flag
 * makes a call from within a running calculation throw.
 */
#include "helpers/CRC32.h"

#include <cstdio>
#include <sys/mman.h>
#include <sys/stat.h>
#include <zlib.h>

uint32_t CRC32(std::string_view bytes, uint32_t previous) {
    return static_cast<uint32_t>(
        crc32_z(previous, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<z_size_t>(bytes.size())));
}

std::string CRC32Text(uint32_t crc) {
    // Eight digits and the NUL. Leading zeros are kept: 0x1A gives "0000001A".
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(crc));
    return text;
}

std::string TCRC32::CalcStreamCRC(std::string_view stream) const {
    return CRC32Text(CRC32(stream));
}

TFileMapping::TFileMapping(int fd) {
    if (fd < 0)
        throw EFileMappingError("InvalidParams");
    struct stat status {};
    // mmap refuses a length of 0, so an empty file is turned away here.
    if (::fstat(fd, &status) != 0 || status.st_size <= 0)
        throw EFileMappingError("CreateHandleError");
    size_ = static_cast<size_t>(status.st_size);
    address_ = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd, 0);
    if (address_ == MAP_FAILED) {
        address_ = nullptr;
        throw EFileMappingError("MapViewError");
    }
}

TFileMapping::~TFileMapping() {
    if (address_)
        ::munmap(address_, size_);
}

void TFileMapping::Close() {
    void* address = address_;
    // Cleared before munmap, so that the destructor does not unmap a second time when this throws.
    // The view must not be used afterwards.
    address_ = nullptr;
    if (address && ::munmap(address, size_) != 0)
        throw EFileMappingError("UnmapViewError");
}

namespace {

// Sets a flag for the lifetime of the guard.
class BusyGuard {
public:
    explicit BusyGuard(bool& flag) : flag_(flag) { flag_ = true; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
    ~BusyGuard() { flag_ = false; }

private:
    bool& flag_;
};

} // namespace

TCRC32Calc::TCRC32Calc() : buffer_(DefaultBufferSize) {}

uint32_t TCRC32Calc::CalcFileCRC(int fd) {
    CheckBusy();
    // The guard clears the flag even when the mapping throws; otherwise the object would stay
    // busy.
    BusyGuard busy(busy_);
    TFileMapping mapping(fd);
    uint32_t crc = CRC32(mapping.View());
    // The explicit close reports a failed unmap, which the destructor would ignore.
    mapping.Close();
    return crc;
}

void TCRC32Calc::SetBufferSize(int value) {
    CheckBusy();
    if (IsValidBufferSize(value) && value != BufferSize())
        buffer_.assign(static_cast<size_t>(value), 0);
}

void TCRC32Calc::SetOnGetData(TGetDataEvent hook) {
    CheckBusy();
    onGetData_ = std::move(hook);
}

void TCRC32Calc::CheckBusy() const {
    if (busy_)
        throw ECRC32CalcError("CRC Calc is Busy");
}

int TCRC32Calc::GetData() {
    return onGetData_ ? onGetData_(buffer_.data(), BufferSize()) : 0;
}

bool TCRC32Calc::IsValidBufferSize(int value) const {
    return value >= MinBufferSize && value <= MaxBufferSize;
}
