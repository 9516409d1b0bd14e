#pragma once
// What the main data module and its neighbours ask of the return-file module
// TdmZVRIO: the return record stream written to and read from files, the
// data year of a file, the import of a family member's file and the on-line
// version check. The return-file module implements it; the main data module
// reaches it through TdmZVRMain::ZVRIO.
#include <string>

class TZVRIOServices {
public:
    virtual ~TZVRIOServices() = default;

    // Writes the return's record stream to the file (with the payment
    // records when withPayment); false when that failed (logged). The main
    // data module hands over a file in memory (TMemoryFile): it is written
    // in place (WriteFileInPlace), with no temporary beside it.
    virtual bool SaveFile(const std::string& path, bool withPayment) = 0;
    // Loads a plain record stream into the return; true when it was loaded.
    virtual bool LoadFile(const std::string& path) = 0;
    // The data year of a file beginning with "ZVR01" and three digits, else 0.
    virtual int ReadFileYear(const std::string& path) = 0;
    // Merges a family member's record stream into the return; deduction
    // records whose kind (two digits and ",") occurs in ImportSkipDedTypes
    // (helpers/ZVRLoginState.h) are left out.
    virtual bool ImportFile(const std::string& path) = 0;
    // The tax server's version reply; empty when the check failed (the
    // module has shown why).
    virtual std::string CheckVersion() = 0;
};

// The "PfnAddr-" setting of an upload: the data year ("105"), ";", the filing number + ";" +
// HSN, TOWN, VILL, LIN and ADDR right-aligned in the widths 1, 2, 2, 3 and 60
// (a longer text is kept whole).
std::string MakePfnAddrSetting(const std::string& pfn, const std::string& hsn, const std::string& town,
                               const std::string& vill, const std::string& lin, const std::string& addr);
