/*
 * Lists the smart card readers through PC/SC and marks those holding a card. EstablishContext has
 * to succeed before ListReaders, which uses the context it stored; the destructor releases it.
 */
#include "modules/securityclient/CardReaderService.h"

#include <PCSC/winscard.h>

namespace {

class TPcscReaderService : public ICardReaderService {
public:
    ~TPcscReaderService() override { ReleaseContext(); }

    uint32_t EstablishContext() override {
        // Without this, a second call would overwrite the handle of a context still open and leak
        // it.
        ReleaseContext();
        const LONG rv = SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context_);
        open_ = rv == SCARD_S_SUCCESS;
        return static_cast<uint32_t>(rv);
    }

    void ReleaseContext() override {
        if (open_)
            SCardReleaseContext(context_);
        open_ = false;
    }

    uint32_t ListReaders(std::vector<TCardReader>& readers) override {
        readers.clear();
        // The list as one buffer of 1000 characters, names separated by NUL bytes.
        char buffer[1000];
        // Holds the buffer's capacity going in and the length used coming out.
        DWORD size = sizeof buffer;
        const LONG rv = SCardListReaders(context_, nullptr, buffer, &size);
        if (rv != SCARD_S_SUCCESS)
            return static_cast<uint32_t>(rv);
        std::vector<SCARD_READERSTATE> states;
        // An empty name ends the list: in "A\0B\0\0" the names start at 0 and 2, and the NUL at 4
        // stops the loop.
        for (const char* name = buffer; name < buffer + size && *name; name += std::string(name).size() + 1)
            readers.push_back({name, false});
        // A separate loop, because szReader points into the strings in readers, and a later
        // push_back could move them.
        for (const TCardReader& reader : readers) {
            SCARD_READERSTATE state{};
            state.szReader = reader.name.c_str();
            state.dwCurrentState = SCARD_STATE_UNAWARE;
            states.push_back(state);
        }
        // The zero timeout returns at once with the current states. If the query fails, the
        // readers are still returned, marked as having no card.
        if (!states.empty() &&
            SCardGetStatusChange(context_, 0, states.data(), static_cast<DWORD>(states.size())) == SCARD_S_SUCCESS)
            for (size_t i = 0; i < states.size(); ++i)
                readers[i].cardPresent = (states[i].dwEventState & SCARD_STATE_PRESENT) != 0;
        return 0;
    }

private:
    SCARDCONTEXT context_ = 0;
    bool open_ = false;
};

} // namespace

std::unique_ptr<ICardReaderService> MakePcscReaderService() { return std::make_unique<TPcscReaderService>(); }
