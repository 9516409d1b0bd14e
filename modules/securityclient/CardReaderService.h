#pragma once
// The smart-card readers as PC/SC lists them, behind an interface so that
// the card layer can be driven without a reader daemon. The real service is
// pcsc-lite's; codes are PC/SC's (SCARD_...) and pass through unchanged.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TCardReader {
    std::string name;
    bool cardPresent = false;
};

class ICardReaderService {
public:
    virtual ~ICardReaderService() = default;
    // A context of system scope; 0 or the PC/SC code.
    virtual uint32_t EstablishContext() = 0;
    virtual void ReleaseContext() = 0;
    // The readers of the context and whether each holds a card; 0 or the
    // PC/SC code (SCARD_E_NO_READERS_AVAILABLE when none is connected).
    virtual uint32_t ListReaders(std::vector<TCardReader>& readers) = 0;
};

// pcsc-lite's service.
std::unique_ptr<ICardReaderService> MakePcscReaderService();
