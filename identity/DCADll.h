#pragma once
// The control of the certificate-authority libraries of the maker's signing
// framework: it lists the libraries installed under the machine key
// "\Software\Qorn\Dca" whose file lies in DCAPath, and loads none of them.
// DCAPath stands for the system folder's "DCA/": the program folder's
// "DCA/" here, each library N looked for as "DCA/N/libN.so".
#include "helpers/Exception.h"

#include <cstdint>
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

class TDCACtrl {
public:
    // DCAPath from the program folder; an empty folder raises EDCACtrl (13, -1).
    explicit TDCACtrl(const std::string& programDir);
    // Lists the sub-keys of "\Software\Qorn\Dca" whose library file exists;
    // a sub-key that is no plain name is left out, a missing key gives none.
    void Refresh();
    const std::vector<std::string>& Items() const { return items_; }
    const std::string& DCAPath() const { return dcaPath_; }
    // No library is ever loaded.
    bool Loaded() const { return false; }
    // Handing a parameter needs a loaded library: EDCACtrl (13, -4).
    void SetParam(int index);

private:
    std::string dcaPath_;
    std::vector<std::string> items_;
};
